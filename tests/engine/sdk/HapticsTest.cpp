// Haptic patterns: read from data with errors naming the field, turned into navigator.vibrate's
// on/off list, timed pulse by pulse for controller rumble, and handed to the backend once a play.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/sdk/Haptics.h"

namespace rk {
namespace {

// Wraps the array under the key "p", so error paths start there: a bad duration in the first pulse
// is reported as p[0].ms.
HapticPattern Pattern(const std::string& json) {
  const DataFile f = DataFile::Parse(R"({"p": )" + json + "}", "haptics.json");
  return HapticPattern::FromData(f.root().Child("p"));
}

TEST(HapticPattern, ReadsPulsesAndNamesTheBadField) {
  const HapticPattern p = Pattern(R"([{"ms": 70, "strength": 1, "pauseMs": 40}, {"ms": 45, "strength": 0.7}])");
  ASSERT_EQ(p.pulses.size(), 2u);
  EXPECT_EQ(p.pulses[0], (HapticPulse{70, 1.0f, 40}));
  EXPECT_EQ(p.pulses[1], (HapticPulse{45, 0.7f, 0}));
  // Pauses count towards the total: 70 + 40 + 45, with the second pulse's omitted pauseMs read as
  // 0.
  EXPECT_EQ(p.totalMilliseconds(), 155);
  struct Bad {
    const char* json;
    const char* field;
  } bad[] = {
      {R"([])", "p"},                                         // no pulse at all
      {R"([{"ms": 0, "strength": 0.5}])", "p[0].ms"},         // a pulse that never runs
      {R"([{"ms": 20, "strength": 1.5}])", "p[0].strength"},  // past full strength
      {R"([{"ms": 20, "strength": 0.5, "pauseMs": -1}])", "p[0].pauseMs"},
      {R"([{"strength": 0.5}])", "p[0].ms"},
  };
  // A row that is wrongly accepted, or whose error names another field, is recorded without
  // stopping the loop, so the remaining rows still run.
  for (const Bad& b : bad) {
    try {
      (void)Pattern(b.json);
      ADD_FAILURE() << b.json << " was accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
    }
  }
}

// Steps alternate on and off, starting with on. In the row with a rest, the gap is the first
// pulse's pause, the rest itself and the rest's pause: 10 + 20 + 5 = 35. In the two-pulse row the
// final 90 ms pause is dropped, as nothing follows it.
TEST(HapticPattern, VibrateSequenceAlternatesOnAndOffWithoutATrailingPause) {
  struct Row {
    const char* json;
    std::vector<int> steps;
  } rows[] = {
      {R"([{"ms": 25, "strength": 0.4}])", {25}},
      {R"([{"ms": 70, "strength": 1, "pauseMs": 40}, {"ms": 45, "strength": 0.7, "pauseMs": 90}])", {70, 40, 45}},
      // A pulse at strength 0 is a rest: it lengthens the pause before it; a leading rest is dropped.
      {R"([{"ms": 30, "strength": 1, "pauseMs": 10}, {"ms": 20, "strength": 0, "pauseMs": 5}, {"ms": 30, "strength": 1}])",
       {30, 35, 30}},
      {R"([{"ms": 30, "strength": 0}, {"ms": 30, "strength": 1}])", {30}},
      {R"([{"ms": 30, "strength": 0}])", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(Pattern(r.json).VibrateSequence(), r.steps) << r.json;
}

TEST(HapticPulseClock, HandsOutEachPulseOnceWhenItsStartComes) {
  HapticPulseClock clock;
  EXPECT_TRUE(clock.idle());
  // Start times are in seconds while pulses are in milliseconds: 70 + 30 ms after 10.0 makes the
  // second pulse due at 10.1.
  clock.Start(Pattern(R"([{"ms": 70, "strength": 1, "pauseMs": 30}, {"ms": 45, "strength": 0.5}])"), 10.0);
  ASSERT_EQ(clock.Due(10.0).size(), 1u);
  EXPECT_TRUE(clock.Due(10.05).empty()) << "the first pulse is out; the second is due at 10.1";
  const std::vector<HapticPulse> second = clock.Due(10.1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].milliseconds, 45);
  // Idle means nothing is left to hand out; the 45 ms pulse returned just now need not have
  // finished.
  EXPECT_TRUE(clock.idle());
  EXPECT_TRUE(clock.Due(20.0).empty());
  // A late frame gets every pulse that came due; a new pattern drops the rest of the old one.
  clock.Start(Pattern(R"([{"ms": 10, "strength": 1, "pauseMs": 10}, {"ms": 10, "strength": 1}])"), 30.0);
  // The two pulses were due at 30.0 and 30.02, so one call at 31.0 returns both.
  EXPECT_EQ(clock.Due(31.0).size(), 2u);
  // The second pulse here would be due at 40.51. The pattern started at 40.1 replaces it, so the
  // call at 41.0 returns one pulse, not two.
  clock.Start(Pattern(R"([{"ms": 10, "strength": 1, "pauseMs": 500}, {"ms": 10, "strength": 1}])"), 40.0);
  EXPECT_EQ(clock.Due(40.0).size(), 1u);
  clock.Start(Pattern(R"([{"ms": 20, "strength": 0.3}])"), 40.1);
  EXPECT_EQ(clock.Due(41.0).size(), 1u);
  EXPECT_TRUE(clock.idle());
}

// Copies each pattern into a vector owned by the test, since the backend itself is moved into
// Haptics. `played` has to be set before the first Play, which dereferences it unchecked.
struct Recorder : HapticsBackend {
  std::vector<HapticPattern>* played = nullptr;
  void Play(const HapticPattern& p) override { played->push_back(p); }
};

TEST(Haptics, EachPlayCountsAndHandsTheKindsPatternToTheBackendOnce) {
  const DataFile f = DataFile::Parse(R"({"light": [{"ms": 25, "strength": 0.4}], "medium": [{"ms": 45, "strength": 0.6}],
    "heavy": [{"ms": 70, "strength": 1}], "selection": [{"ms": 12, "strength": 0.2}]})", "haptics.json");
  Haptics haptics;
  haptics.SetPatterns(HapticPatterns::FromData(f.root()));
  haptics.Play(HapticKind::LightImpact);  // no backend: counted only
  std::vector<HapticPattern> played;
  auto recorder = std::make_unique<Recorder>();
  recorder->played = &played;
  (void)haptics.SetBackend(std::move(recorder));
  haptics.Play(HapticKind::HeavyImpact);
  haptics.Play(HapticKind::Selection);
  EXPECT_EQ(haptics.Count(HapticKind::LightImpact), 1);
  EXPECT_EQ(haptics.Count(HapticKind::HeavyImpact), 1);
  // Two, not three: the light impact played before a backend was set is counted but not replayed
  // later.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].pulses[0].milliseconds, 70);
  EXPECT_EQ(played[1].pulses[0].milliseconds, 12);
  // Heavy and selection are missing here as well, yet the error has to name medium.
  try {
    (void)HapticPatterns::FromData(DataFile::Parse(R"({"light": [{"ms": 25, "strength": 0.4}]})", "haptics.json").root());
    ADD_FAILURE() << "a missing kind was accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("medium"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rk
