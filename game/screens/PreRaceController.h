#pragma once
// The pre-race screen (assets/ui/pregame.json): the start control, the player's name, the
// settings panel with the haptics, sound and privacy controls, and the upgrade shop.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiLayout.h"
#include "game/progression/UserProgression.h"
#include "game/screens/ScreenRefs.h"

namespace rk {
class Button;
class InputField;
}  // namespace rk

namespace game {

class GameState;
class HudController;
template <typename C>
class ScreenTable;

class PreRaceController : public rk::Component, public ScreenRefs {
  RK_COMPONENT(PreRaceController)
 public:
  std::shared_ptr<UserProgression> userProgression;
  Rect preGame;
  rk::Ref<rk::InputField> nameInput;
  /// The control that starts the race (GameState::StartGame).
  rk::Ref<rk::Button> startControl;
  Rect settingsContent;
  Image hapticsOn;
  Image hapticsOff;
  Image soundOn;
  Image soundOff;
  /// Longest player name kept, in whole characters.
  static constexpr int kPlayerNameLimit = 24;

  // The shop.
  Label upgradeInfo;
  Label upgradeCurrent;
  Label upgradeNext;
  Rect upgradeWithCurrency;
  Rect upgradeWithRewardedVideo;
  Label upgradeCost;
  std::vector<Image> upgradeButton;  ///< 0: the buy button's face, 1: its backdrop
  rk::Ref<rk::Button> upgradeButtonClickable;
  Image nextUpgradeBackground;
  UpgradeType selectedUpgrade = UpgradeType::Speed;

  /// Checks pregame.json at start-up; throws rk::DataError naming the file and the element.
  static void Require(const rk::UiScreen& screen);
  /// Binds the screen; `hud` shows the balance after a purchase.
  void Bind(const rk::UiLayout& layout, HudController& hud);

  void ToggleSettings();
  void ToggleHaptics();
  void SetHapticsIcon(bool on);
  void ToggleSound();
  void SetSoundIcon(bool on);
  void OnPrivacyPolicyTriggered();
  void OnPlayerNameChanged();
  /// A name as it may be stored and shown: no markup tags (`<...>`), no control characters, no
  /// broken UTF-8, trimmed of white space, at most kPlayerNameLimit whole characters.
  [[nodiscard]] static std::string CleanPlayerName(std::string_view name);
  /// The start control can be pressed now: the race has not started and the pre-race screen shows.
  [[nodiscard]] bool StartControlShowing() const;
  /// The centre of the start control in screen pixels (origin bottom-left), as laid out now;
  /// for drivers that tap it through the input path (--autoplay).
  [[nodiscard]] rk::Vec2 StartControlScreenCentre() const;
  [[nodiscard]] bool settingsVisible() const { return settingsVisible_; }

  void UpdateUpgradeDisplay(UpgradeType upgradeType, const rk::Color& defaultColor, const rk::Color& backdropColor);
  /// The selected upgrade has a stage left and the balance pays for it.
  [[nodiscard]] bool CanBuySelected() const;

  void Start() override;
  void Update() override;  ///< the buy button follows the balance while the screen shows
  void Visit(rk::FieldVisitor& v) override;

 private:
  static const ScreenTable<PreRaceController>& Table();
  /// Flips one of the saved settings switches of the game state and stores it under `key` (1 on,
  /// -1 off); its new value, or none when the scene has no game state.
  std::optional<bool> FlipSwitch(bool GameState::*setting, const char* key);
  rk::Ref<HudController> hud_;
  bool settingsVisible_ = false;
  Rect settingsShade_;
  /// The settings switches' halves: haptics on, off, then sound on, off (each may be left out).
  std::vector<Label> switchTexts_ = std::vector<Label>(4);
  Rect upgradeButtonDim_;
  // The shop's tabs, one element each: the tab, its backdrop and its shade.
  std::vector<Rect> tabFaces_, tabBacks_, tabDims_;
  bool upgradeWithRewardedVideoValid_ = false;
  bool upgradeWithRewardedVideoTriggered_ = false;
  void OnStartPressed();
  void CloseSettings();
  void OnPlayerNameEditEnded();
  void ShowConsentSettings();
  void LightSwitchTexts(int first, bool on);
  void OnBuyUpgrade();
  /// Marks the selected tab and shades the buy button when it cannot be used.
  void StyleShop(UpgradeType shown);
  void UpdateBuyButton();
  void OnRewardedVideoLoaded(bool loaded);
};

}  // namespace game
