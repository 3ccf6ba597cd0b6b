// The widget types of the reward animations and the HUD's tuning, read from the screen files.
// Every field is required, and a key the widget does not know is an error, so a misspelt
// field stops start-up instead of being silently ignored.
#include <initializer_list>
#include <string>

#include "engine/core/Data.h"
#include "game/screens/WidgetTypes.h"
#include "game/screens/widgets/CoinPickup.h"
#include "game/screens/widgets/HudSettings.h"
#include "game/screens/widgets/UIPopup.h"

namespace game {

namespace {

constexpr float kMaxSeconds = 60.0f;

// Rejects each key of the widget that is neither "type" nor in `allowed`. A parser's list must
// therefore name the optional fields too, or a file that uses one is refused.
void OnlyKeys(const rk::DataNode& w, std::initializer_list<const char*> allowed) {
  for (const std::string& key : w.Keys()) {
    bool ok = key == "type";
    for (const char* a : allowed) ok = ok || key == a;
    if (!ok) {
      std::string list = "type";
      for (const char* a : allowed) list += ", " + std::string(a);
      w.Reject("one of the widget's fields (" + list + ")", key);
    }
  }
}

// Reads a curve and rejects it when it has fewer than `minKeys` keys; the default of 1 refuses an
// empty curve.
rk::Curve ReadCurve(const rk::DataNode& w, const std::string& key, std::size_t minKeys = 1) {
  rk::Curve c = rk::Curve::FromData(w.Child(key));
  if (c.keys().size() < minKeys) w.Reject("a curve with at least " + std::to_string(minKeys) + " keys", key);
  return c;
}

// Values are read and range-checked here, while the returned function only adds the component and
// fills it in.
rk::UiWidgetBuild ParseCoinPickup(const rk::DataNode& w) {
  OnlyKeys(w, {"duration", "velocity", "scale", "spreadVelocity", "spread", "verticalOffset", "delay"});
  CoinFlight f;
  f.duration = w.Float("duration", 0.01f, kMaxSeconds);
  f.velocity = ReadCurve(w, "velocity");
  f.scale = ReadCurve(w, "scale", 3);  // the third key's time ends the burst
  f.spreadVelocity = ReadCurve(w, "spreadVelocity");
  f.spread = w.Float("spread", 0.0f, 2.0f);
  f.verticalOffset = w.Float("verticalOffset", -10000.0f, 10000.0f);
  f.delay = w.Float("delay", 0.0f, kMaxSeconds);
  // The lambda holds its own copy of the settings, because the local `f` is gone by the time an
  // element is built.
  return [f](rk::GameObject& element, const rk::UiLayout&) {
    // The cast to the base type makes this assign just the CoinFlight part, leaving the
    // component's other state as constructed.
    static_cast<CoinFlight&>(element.AddComponent<CoinPickup>()) = f;
  };
}

rk::UiWidgetBuild ParseUIPopup(const rk::DataNode& w) {
  OnlyKeys(w, {"scale"});
  const rk::Curve scale = ReadCurve(w, "scale");
  return [scale](rk::GameObject& element, const rk::UiLayout&) { element.AddComponent<UIPopup>().scale = scale; };
}

rk::UiWidgetBuild ParseHudSettings(const rk::DataNode& w) {
  OnlyKeys(w, {"countdownTransition", "playerPositionFormatting", "coinPrefix", "killStatsHeightOffset",
               "killStatsSideOffset", "statsBopScale", "statsBopDuration", "powerupDisplayDuration",
               "powerupDisplayScale", "coinPickupRate"});
  HudTuning s;
  s.countdownTransition = ReadCurve(w, "countdownTransition");
  s.playerPositionFormatting = w.String("playerPositionFormatting");
  // "{0}{1}" passes and "{1}" alone is rejected, since the place number would never appear.
  if (s.playerPositionFormatting.find("{0}") == std::string::npos)
    w.Reject("a format that shows the place number as {0} (and may show the suffix as {1})", "playerPositionFormatting");
  s.coinPrefix = w.Bool("coinPrefix");
  s.killStatsHeightOffset = w.Float("killStatsHeightOffset", -100.0f, 100.0f);
  // This field may be left out, in which case the default from HudTuning stays; when present it
  // must still lie in range.
  if (w.Has("killStatsSideOffset")) s.killStatsSideOffset = w.Float("killStatsSideOffset", -100.0f, 100.0f);
  s.statsBopScale = ReadCurve(w, "statsBopScale");
  s.statsBopDuration = w.Float("statsBopDuration", 0.01f, kMaxSeconds);
  s.powerupDisplayDuration = w.Float("powerupDisplayDuration", 0.01f, kMaxSeconds);
  s.powerupDisplayScale = ReadCurve(w, "powerupDisplayScale");
  s.coinPickupRate = w.Float("coinPickupRate", 0.0f, 10.0f);
  return [s](rk::GameObject& element, const rk::UiLayout&) { element.AddComponent<HudSettings>().tuning = s; };
}

}  // namespace

// Ties each widget type name to its parser. A new widget needs a parser that returns a build
// function, and a line here.
void RegisterRewardWidgets(rk::UiWidgetTypes& types) {
  types.Register("CoinPickup", ParseCoinPickup);
  types.Register("UIPopup", ParseUIPopup);
  types.Register("HudSettings", ParseHudSettings);
}

}  // namespace game
