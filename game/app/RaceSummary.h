#pragma once
// One line of JSON per race that ends, for headless balancing runs and benchmarks, and the
// "--races N" stop: the process-side record lives in the engine (RaceLog), the race scene's
// RaceReporter fills it in when its race ends.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace game {

struct RaceSummary {
  long long race = 0;       ///< 1 for the first race of the run
  int level = 0;            ///< the saved level the race was played at
  std::string track;        ///< the level's data name ("meadow")
  bool won = false;
  int place = 1;            ///< the player's finishing place, 1-based
  int karts = 0;            ///< karts that started, knocked-out ones included
  int kills = 0;
  int pickups = 0;          ///< item boxes the player took
  int fevers = 0;           ///< fever modes the player started
  int jumps = 0;            ///< times a jump pad launched the player's kart
  float coins = 0.0f;       ///< coins gained in the race
  float multiplier = 0.0f;  ///< the landing pad's; 0 when the race was lost
  int upgrades = 0;         ///< upgrade stages bought on this race's pre-race screen
  int revives = 0;          ///< revive videos watched to the end
  bool multiplied = false;  ///< the coin multiplier video was watched to the end
  double raceSeconds = 0.0;  ///< game time from the release of the karts to the end
  double wallMs = 0.0;       ///< the process's wall time for the race, from its scene load
  float kartOverlapM = 0.0f;  ///< the deepest the physics saw two kart bodies inside each other
};

/// {"race":N,"level":L,"track":"NAME","result":"won"|"lost","place":P,"karts":K,"kills":X,"pickups":I,
///  "fevers":F,"jumps":J,"coins":C,"multiplier":M,"upgrades":U,"revives":R,"multiplied":0|1,
///  "race_seconds":S,"wall_ms":W,"kart_overlap_m":O} on one line, without the line end.
[[nodiscard]] std::string FormatRaceSummary(const RaceSummary& s);

class RaceLog : public rk::EngineSystem {
 public:
  struct Options {
    bool print = false;       ///< write each race's summary line
    long long races = 0;      ///< stop the run after this many races have ended; 0: never
    std::FILE* out = stdout;  ///< where the lines go
  };
  explicit RaceLog(Options options) : options_(options) {}

  /// A race scene has loaded: its wall time starts now.
  void RaceLoaded() { loadedAt_ = Clock::now(); }
  /// Numbers the race, times it, prints its line when asked to and stops the run after the last.
  void RaceEnded(RaceSummary summary, rk::Engine& engine);
  [[nodiscard]] long long racesEnded() const { return ended_; }
  [[nodiscard]] const RaceSummary& last() const { return last_; }

 private:
  using Clock = std::chrono::steady_clock;
  Options options_;
  Clock::time_point loadedAt_ = Clock::now();
  long long ended_ = 0;
  RaceSummary last_;
};

/// In the race scene: tells the engine's race log when the race is over, once per race. A race
/// is over when its results are left for the next one (a lost race may be revived before
/// that); what the line says of the race itself is taken at its last end.
class RaceReporter : public rk::Component {
  RK_COMPONENT(RaceReporter)
 public:
  void Awake() override;
  void Start() override;

 private:
  void OnEnded();
  void OnRaceStarted();
  void Report();
  RaceSummary summary_;
  int level_ = 0;
  int fevers_ = 0;
  int upgrades_ = 0;
  bool watching_ = false;
  bool ended_ = false;
  bool reported_ = false;
};

}  // namespace game
