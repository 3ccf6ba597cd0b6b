// Every label of the authored screens, built by the real interface at a 720 x 1280 and a
// 390 x 844 screen, filled with the longest text it can be given: no glyph leaves its label's
// rectangle, and no label draws over a panel of another screen shown at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/race/GameState.h"
#include "game/progression/UserProgression.h"
#include "game/screens/UserInterfaceController.h"
#include "tests/game/screens/InterfaceFixture.h"
#include "../TheGame.h"

namespace game::test {
namespace {

constexpr float kTolerance = 0.5f;  // canvas units (local) or pixels (screen)

struct Box {
  rk::Vec2 lo, hi;
  [[nodiscard]] bool Inside(const Box& outer, float slack) const {
    return lo.x >= outer.lo.x - slack && lo.y >= outer.lo.y - slack && hi.x <= outer.hi.x + slack &&
           hi.y <= outer.hi.y + slack;
  }
  [[nodiscard]] bool Overlaps(const Box& other, float slack) const {
    return std::min(hi.x, other.hi.x) - std::max(lo.x, other.lo.x) > slack &&
           std::min(hi.y, other.hi.y) - std::max(lo.y, other.lo.y) > slack;
  }
};

/// A local rectangle of an element in screen pixels (the bounds of its four corners).
Box OnScreen(const rk::Transform& t, const rk::Rect& r) {
  Box b{rk::Vec2(1e9f), rk::Vec2(-1e9f)};
  for (const rk::Vec2 c : {r.min(), r.max(), rk::Vec2(r.x, r.max().y), rk::Vec2(r.max().x, r.y)}) {
    const rk::Vec3 p = t.TransformPoint(rk::Vec3(c, 0.0f));
    b.lo = glm::min(b.lo, rk::Vec2(p));
    b.hi = glm::max(b.hi, rk::Vec2(p));
  }
  return b;
}

void Walk(rk::Transform& t, const std::function<void(rk::GameObject&)>& f) {
  f(t.gameObject());
  for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i), f);
}

bool Drawn(const rk::GameObject& go) {
  return go.activeInHierarchy() && rk::CanvasGroup::EffectiveAlpha(go) > 0.01f;
}

class ScreenFitTest : public InterfaceFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    engine.screen() = {GetParam().first, GetParam().second};
    Frames(1);
  }

  [[nodiscard]] std::vector<const rk::UiLayout*> Screens() const {
    return {&ui->preGameScreen(), &ui->hudScreen(), &ui->resultsScreen(), &ui->tutorialsScreen(), &ui->unlockScreen()};
  }

  /// Every glyph of `label` as laid out now lies inside the label's rectangle.
  void ExpectFits(const rk::Text& label, const std::string& where) {
    const rk::Rect r = label.rectTransform().rect();
    const Box rect{r.min(), r.max()};
    for (const rk::Rect& g : label.GlyphBoxes()) {
      if (Box{g.min(), g.max()}.Inside(rect, kTolerance)) continue;
      ADD_FAILURE() << where << ": \"" << label.text << "\" leaves its " << r.width << " x " << r.height
                    << " rectangle (a glyph spans " << g.x << ".." << g.max().x << ", " << g.y << ".." << g.max().y
                    << ") at " << GetParam().first << "x" << GetParam().second;
      return;
    }
  }

  /// Every label of every screen, templates included, with its current text.
  void ExpectAllFit(const std::string& when) {
    rk::Canvas::ForceUpdateCanvases(engine);
    for (const rk::UiLayout* screen : Screens())
      Walk(screen->root().transform(), [&](rk::GameObject& go) {
        if (const rk::Text* t = go.GetComponent<rk::Text>()) ExpectFits(*t, when + ", " + screen->file() + " " + go.name);
      });
    for (const char* name : {"killCoinPopup", "landingRewardPopup"})
      if (ui->hudScreen().Has(name))
        Walk(ui->hudScreen().Object(name).transform(), [&](rk::GameObject& go) {
          if (const rk::Text* t = go.GetComponent<rk::Text>()) ExpectFits(*t, when + ", template " + go.name);
        });
  }

  /// Sets every listed label of a screen to each text in turn and checks it.
  void ExpectEachFits(const rk::UiLayout& screen, const std::string& name, const std::vector<std::string>& texts) {
    rk::Text& label = screen.Get<rk::Text>(name);
    const std::string before = label.text;
    for (const std::string& s : texts) {
      label.text = s;
      ExpectFits(label, screen.file() + " " + name);
    }
    label.text = before;
  }

  /// No label drawn now lies over a panel of another screen drawn beneath it, except where the
  /// label sits on an opaque panel of its own screen (which hides what is under it: an open
  /// panel may cover the HUD, the HUD may not show through it). A shade over the whole screen
  /// is no panel: it dims the world, and the HUD's coin counter stays above the results' shade
  /// because the reward coins fly into it.
  void ExpectNoLabelOverOtherPanels(const std::string& when) {
    struct Panel {
      int order;
      Box box;
      std::string name;
      bool opaque;
    };
    std::vector<Panel> panels;
    struct Glyphs {
      int order;
      std::vector<Box> boxes;
      std::string name;
    };
    std::vector<Glyphs> labels;
    rk::Canvas::ForceUpdateCanvases(engine);  // the canvases as the next draw lays them out
    for (const rk::UiLayout* screen : Screens()) {
      const rk::Canvas* canvas = screen->root().GetComponent<rk::Canvas>();
      const int order = canvas ? canvas->sortingOrder : 0;
      rk::Transform& root = screen->root().transform();
      const Box whole = OnScreen(root, rk::RectTransform::Ensure(screen->root()).rect());
      Walk(screen->root().transform(), [&](rk::GameObject& go) {
        if (!Drawn(go)) return;
        if (const rk::UiImage* img = go.GetComponent<rk::UiImage>(); img && img->enabled() && img->color.a > 0.05f) {
          const bool opaque = img->color.a * rk::CanvasGroup::EffectiveAlpha(go) >= 0.95f;
          const Box box = OnScreen(go.transform(), img->rectTransform().rect());
          if (whole.Inside(box, kTolerance)) return;  // a shade, not a panel
          panels.push_back(
              {order, OnScreen(go.transform(), img->rectTransform().rect()), screen->file() + " " + go.name, opaque});
        }
        if (const rk::Text* t = go.GetComponent<rk::Text>(); t && t->enabled() && !t->text.empty()) {
          Glyphs g{order, {}, screen->file() + " " + go.name + " \"" + t->text + "\""};
          for (const rk::Rect& r : t->GlyphBoxes()) g.boxes.push_back(OnScreen(go.transform(), r));
          labels.push_back(std::move(g));
        }
      });
    }
    for (const Glyphs& label : labels)
      for (const Box& glyph : label.boxes) {
        const bool onOwnPanel = std::any_of(panels.begin(), panels.end(), [&](const Panel& p) {
          return p.order == label.order && p.opaque && glyph.Inside(p.box, kTolerance);
        });
        if (onOwnPanel) continue;
        for (const Panel& p : panels)
          if (p.order < label.order && glyph.Overlaps(p.box, 1.0f)) {
            ADD_FAILURE() << when << ": " << label.name << " draws over " << p.name << " at " << GetParam().first << "x"
                          << GetParam().second;
            return;
          }
      }
  }

  void ShowAllParts() {
    for (const char* name : {"countdown", "powerup", "flyingCoinPanel"}) ui->hudScreen().Object(name).SetActive(true);
  }
};

TEST_P(ScreenFitTest, EveryLabelKeepsItsLongestTextInsideItsRectangle) {
  UserInterfaceController& c = *ui;
  ShowAllParts();
  c.ToggleSettings();
  Frames(1);
  ExpectAllFit("as authored");

  // The name entry: 24 of the widest letter are cut to what fits, then shown whole.
  rk::InputField& name = c.preGameScreen().Get<rk::InputField>("nameEntry");
  name.SetText(std::string(24, 'W'));
  EXPECT_GT(name.text().size(), 4u);
  EXPECT_LT(name.text().size(), 24u);
  ExpectFits(c.preGameScreen().Get<rk::Text>("nameText"), "name entry with 24 W");
  name.SetText(std::string(24, 'i'));
  EXPECT_EQ(name.text().size(), 24u);  // narrow letters still get the whole length
  // Names in other scripts and with emoji are kept as typed and fit.
  for (const char* typed : {"\u0645\u0631\u064A\u0645", "\u0905\u0928\u0928\u094D\u092F\u093E",
                            "\u674E\u5C0F\u9F99", "Zo\u00EB \U0001F680"}) {
    name.SetText(typed);
    EXPECT_EQ(name.text(), typed);
    ExpectFits(c.preGameScreen().Get<rk::Text>("nameText"), std::string("name entry with ") + typed);
  }

  // Coins: seven digits on the HUD counter and on the results.
  TheGame().coins = 9999999.0f;
  c.UpdateCoinCount();
  ExpectFits(c.hudScreen().Get<rk::Text>("coinCount0"), "7-digit coins");
  ExpectEachFits(c.resultsScreen(), "postCoinCount0", {"9999999"});

  // The shop at every stage of every upgrade: each value, price and "MAX".
  ASSERT_NE(c.preRace().userProgression, nullptr);
  const auto stagesBefore = c.preRace().userProgression->userUpgrades;
  for (const auto& [type, def] : c.preRace().userProgression->upgrades)
    for (int stage = 0; stage <= def.stages; ++stage) {
      c.preRace().userProgression->userUpgrades[type] = stage;
      c.UpdateUpgradeDisplay(type, rk::Color(1.0f), rk::Color(1.0f));
      for (const char* label : {"upgradeInfo", "upgradeCurrent", "upgradeNext", "upgradeCost"})
        ExpectFits(c.preGameScreen().Get<rk::Text>(label), std::string(UpgradeTypeName(type)) + " stage " +
                                                              std::to_string(stage) + " " + label);
    }
  c.preRace().userProgression->userUpgrades = stagesBefore;

  // The HUD's counters and pop-ups at their widest.
  ExpectEachFits(c.hudScreen(), "playerPosition", {"20<size=70> TH</size>", "8<size=70> TH</size>"});
  ExpectEachFits(c.hudScreen(), "killCount0", {"x19", "x99"});
  ExpectEachFits(c.hudScreen(), "flyingCoins0", {"+99999"});
  ExpectEachFits(c.hudScreen(), "countdownText", {"2", "1", "Go!"});
  ExpectEachFits(c.hudScreen(), "killCoinPopupText", {"+9999"});
  ExpectEachFits(c.hudScreen(), "landingRewardPopupText", {"x1.5", "x10"});

  // The results: headlines, counts, levels, the standings' longest names.
  const rk::UiLayout& res = c.resultsScreen();
  ExpectEachFits(res, "finishText0", {"Finish!", "Unlucky!"});
  ExpectEachFits(res, "postPlace", {"Disqualified!"});
  ExpectEachFits(res, "postKillCount0", {"19"});
  ExpectEachFits(res, "currentLevel", {"999"});
  ExpectEachFits(res, "nextLevel", {"1000"});
  ExpectEachFits(res, "postGameContinueText0", {"Continue", "No Thanks"});
  ExpectEachFits(res, "coinMultiplierText", {"\u25b6  x10 COINS"});
  std::vector<std::string> names{"YOU"};
  {
    std::ifstream in(std::filesystem::path(RAMKART_ASSET_DIR) / "names.txt");
    for (std::string line; std::getline(in, line);) names.push_back(line);
  }
  ASSERT_GT(names.size(), 10u);
  for (int place = 0; res.Has("standings" + std::to_string(place)); ++place)
    ExpectEachFits(res, "standings" + std::to_string(place), names);

  // The unlock popup with every kind's name and description.
  for (const TrackObjectKindData& kind : GameAssets::Get().trackObjects.kinds) {
    ExpectEachFits(c.unlockScreen(), "unlockTitle", {kind.name});
    ExpectEachFits(c.unlockScreen(), "unlockDescribe", {kind.describe});
  }
}

TEST_P(ScreenFitTest, NoLabelDrawsOverAPanelOfAnotherScreen) {
  UserInterfaceController& c = *ui;
  TheGame().coins = 9999999.0f;
  c.UpdateCoinCount();

  // Pre-race with the settings open over the HUD's coin counter.
  c.OnGameStateChanged(EGameState::PreGame);
  c.ToggleSettings();
  Frames(1);
  ExpectNoLabelOverOtherPanels("pre-race, settings open");
  c.ToggleSettings();

  // The race, with every part of the HUD up (the steering hint is an overlay meant to point at
  // the kart through the HUD, and is left out).
  c.OnGameStateChanged(EGameState::InGame);
  ShowAllParts();
  Frames(1);
  ExpectNoLabelOverOtherPanels("race");

  // The results with the unlock popup over them.
  c.results().postGame->gameObject().SetActive(true);
  c.hud().inGame->gameObject().SetActive(false);
  c.unlockScreen().Get<rk::CanvasGroup>("unlockPopup").alpha = 1.0f;
  c.unlockScreen().Object("unlockPopup").transform().SetLocalScale(rk::Vec3(1.0f));
  Frames(1);
  ExpectNoLabelOverOtherPanels("results with the unlock popup");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(std::make_pair(720, 1280), std::make_pair(390, 844)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace game::test
