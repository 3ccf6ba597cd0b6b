// The screens' controllers and their tables: a screen file that lacks an element a controller
// binds is refused naming the file and the element, and a cloned interface drives its own
// controllers, with every member the tables bind walked by the field description.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Data.h"
#include "engine/ui/Text.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/Pulses.h"
#include "tests/game/TheGame.h"
#include "tests/game/screens/InterfaceFixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

/// A copy of the game's assets with one element of one screen file renamed away.
fs::path AssetsWithout(const std::string& file, const std::string& element) {
  // The process id and the element name keep the copies of two test runs, and of two cases, out of
  // each other's way.
  const fs::path dir = fs::temp_directory_path() / ("ramkart_screens_" + std::to_string(::getpid()) + "_" + element);
  // A folder left by an earlier run that stopped halfway must go first, because the copy refuses
  // to overwrite existing files.
  fs::remove_all(dir);
  fs::copy(RAMKART_ASSET_DIR, dir, fs::copy_options::recursive);
  std::ifstream in(dir / file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // The match is on raw text, so it relies on the single space after the colon. The closing quote
  // keeps "coinCount0" from matching a longer name that begins the same way.
  const std::string from = "\"name\": \"" + element + "\"";
  const std::size_t at = s.find(from);
  // The function returns a value, so a fatal ASSERT cannot be used here; the test goes on, and the
  // next line has to check for npos itself.
  EXPECT_NE(at, std::string::npos) << file << " has no " << element;
  // Only the name changes, for example "upgradeCost" to "upgradeCostGone". The JSON stays well
  // formed, so a refusal comes from the missing element and not from a parse error.
  if (at != std::string::npos) s.replace(at, from.size(), "\"name\": \"" + element + "Gone\"");
  // The temporary stream closes at the end of this statement, which puts the text on disk before
  // the caller loads the folder.
  std::ofstream(dir / file, std::ios::trunc) << s;
  return dir;
}

TEST(ScreenControllers, AScreenFileWithoutAnElementItsControllerBindsNamesTheFileAndTheElement) {
  struct Case {
    const char* file;
    const char* element;  ///< one row of each kind: a member, a numbered run, a template, a button
  };
  const Case cases[] = {
      {"ui/pregame.json", "upgradeCost"},        {"ui/pregame.json", "settingsClose"},
      {"ui/pregame.json", "tabCoinsDim"},        {"ui/hud.json", "countdownText"},
      {"ui/hud.json", "coinCount0"},             {"ui/hud.json", "killCoinPopup"},
      {"ui/results.json", "coinMultiplierText"}, {"ui/results.json", "postGameContinue"},
      {"ui/results.json", "standings0"},         {"ui/tutorials.json", "tutorialKillPanel"},
      {"ui/notice.json", "saveNotice"},
  };
  // Each case gets a fresh copy, so exactly one element is missing per load.
  for (const Case& c : cases) {
    const fs::path dir = AssetsWithout(c.file, c.element);
    try {
      (void)InterfaceScreens::Load(dir);
      // Reached only when the load did not throw. The failure is recorded without leaving the
      // loop, so the folder is still removed and the remaining cases run.
      ADD_FAILURE() << c.file << " without " << c.element << " loaded";
    } catch (const rk::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.file), std::string::npos) << what;
      EXPECT_NE(what.find(c.element), std::string::npos) << what;
    }
    fs::remove_all(dir);
  }
}

/// Records every reference a field description lists.
struct References : rk::FieldVisitor {
  // Ids are kept in visiting order, with repeats, so a test can ask whether an object is listed
  // but not how often.
  std::vector<rk::ObjectId> ids;
  int bindings = 0;
  // A null object counts as not listed, so a member that was never bound fails the expectation
  // instead of passing unnoticed.
  [[nodiscard]] bool Has(const rk::Object* o) const { return o && std::find(ids.begin(), ids.end(), o->id()) != ids.end(); }

 protected:
  void OnReference(rk::ObjectId& target) override { ids.push_back(target); }
  void OnRoutine(rk::RoutineHandle&) override {}
  // Bindings are only counted. Their targets do not enter ids, so Has answers for plain references
  // alone.
  void OnBinding(rk::ObjectId&, const std::weak_ptr<rk::CallbackListCore>&, rk::CallbackId) override { ++bindings; }
};

using ScreenControllersFixture = InterfaceFixture;

TEST_F(ScreenControllersFixture, TheFieldDescriptionListsWhatTheTablesBindAndWhatTheControllersHold) {
  // Gives the results exactly one bound callback, which the count at the end of this block
  // expects.
  ResultsController& results = ui->results();
  (void)results.onResultsLeft.Bind(ui->preRace(), &PreRaceController::ToggleSettings);
  References seen;
  results.Visit(seen);
  EXPECT_TRUE(seen.Has(results.coinMultiplierText.Get()));
  EXPECT_TRUE(seen.Has(results.postGame.Get()));
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(results.standingsNames.empty());
  // The last name of the run shows that the visit covers the vector to its end, not just its first
  // entry.
  EXPECT_TRUE(seen.Has(results.standingsNames.back().Get()));
  EXPECT_TRUE(seen.Has(results.postGameContinue->gameObject().GetComponentInChildren<UITransformPulse>(true)))
      << "the continue control's pulse";
  EXPECT_TRUE(seen.Has(&ui->hud())) << "the results' HUD";
  EXPECT_EQ(seen.bindings, 1) << "onResultsLeft";

  References all;
  ui->Visit(all);
  // The list type is spelled out because the four pointers have different types and a bare braced
  // list could not deduce a common one.
  for (const rk::Component* c : std::initializer_list<const rk::Component*>{&ui->preRace(), &ui->hud(), &ui->results(), &ui->popups()})
    EXPECT_TRUE(all.Has(c)) << c->TypeName();
  References hud;
  ui->hud().Visit(hud);
  EXPECT_TRUE(hud.Has(ui->hud().coinBurstPickupTemplate.Get()));
  EXPECT_TRUE(hud.Has(ui->hud().flyingCoins.front().Get()));
}

TEST_F(ScreenControllersFixture, ACloneDrivesItsOwnControllers) {
  rk::GameObject& copy = engine.Instantiate(ui->gameObject());
  const auto* clone = copy.GetComponent<UserInterfaceController>();
  ASSERT_NE(clone, nullptr);
  // The controllers live on the same game object as the interface, so a clone still pointing at
  // the original's controllers would report the original object here.
  for (const rk::Component* c : std::initializer_list<const rk::Component*>{&clone->preRace(), &clone->hud(),
                                                                            &clone->results(), &clone->popups()})
    EXPECT_EQ(&c->gameObject(), &copy) << c->TypeName();
  // A second PreRaceController would mean that creation added a new one beside the one copied by
  // the cloning.
  std::vector<PreRaceController*> preRaces;
  copy.GetComponents(preRaces);
  EXPECT_EQ(preRaces.size(), 1u) << "the clone's creation finds its cloned controllers and adds none";
  // It built screens of its own, and the original keeps its.
  EXPECT_NE(clone->results().postGame.Get(), ui->results().postGame.Get());
  EXPECT_EQ(&ui->hud().gameObject(), &ui->gameObject());
  // Two frames give the clone time to run its start-up work; the game's pointer must still name
  // the original afterwards.
  Frames(2);
  EXPECT_EQ(TheGame().userInterfaceController.Get(), ui);
}

}  // namespace
}  // namespace game::test
