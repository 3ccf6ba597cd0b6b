// The panel widgets as a screen file names them, each with the fields it reads:
//
//   {"type": "PopupView"}                                        needs a group on its element
//   {"type": "UIPulse", "speed": 1, "alpha": <curve>, "unscaledTime": false, "time": 0}
//   {"type": "UITransformPulse", "target": "<element>", "speed": 6.28, "amplitude": 0.1, "time": 0}
//   {"type": "Tutorial", "position": <curve>, "amplitude": 120, "speed": 1}
//   {"type": "Button3D", "target": "<element>", "onClickOffset": 14, "overrideDisplayActive": false}
//   {"type": "TabGroup"}        on an element holding its tabs (or one after them in the file)
//   {"type": "TabButton", "group": "<element with a TabGroup>",
//    "onTabSelected": [<action>, ...], "onTabDeselected": [<action>, ...]}
//       action: {"call": "SetUpgradeActive" | "Show" | "Hide" | "Press" | "Release",
//                "on": "<element>"}  ("on" left out: the tab's own element)
//         SetUpgradeActive  the element's UIUpgrade shows its upgrade in the shop
//         Show / Hide       switches the element on / off
//         Press / Release   puts the element's Button3D face down / back
//   {"type": "UIUpgrade", "upgradeType": "Speed" | "Coins"}      an image on it and on its parent
//   {"type": "UnlockObjectPopup", "button": "<element>", "title": "<element>",
//    "describe": "<element>", "content": "<element>", "duration": 2}
//   {"type": "SaveNotice", "seconds": 4, "fadeSeconds": 0.5}        needs a group on its element
//
// "target" fields may be left out (the widget's own element). <curve> is a curve as
// rk::Curve::FromData reads it. Every element named must exist in the same file and carry what
// the widget needs, or the file is refused at load.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/screens/WidgetTypes.h"
#include "game/screens/widgets/Button3D.h"
#include "game/screens/widgets/PopupView.h"
#include "game/screens/widgets/SaveNotice.h"
#include "game/screens/widgets/Pulses.h"
#include "game/screens/widgets/Tabs.h"
#include "game/screens/widgets/UIUpgrade.h"
#include "game/screens/widgets/UnlockObjectPopup.h"

namespace game {
namespace {

using Links = std::vector<rk::UiWidgetLink>;

constexpr float kLarge = 1.0e6f;

/// Refuses a field the widget does not read (a misspelt one would otherwise be ignored).
void OnlyFields(const rk::DataNode& w, std::initializer_list<const char*> allowed) {
  for (const std::string& key : w.Keys()) {
    if (key == "type" || key == "note") continue;
    bool ok = false;
    for (const char* a : allowed) ok = ok || key == a;
    if (ok) continue;
    std::string list;
    for (const char* a : allowed) list += list.empty() ? std::string(a) : ", " + std::string(a);
    w.Reject("one of the widget's fields (" + (list.empty() ? std::string("none") : list) + ")", key);
  }
}

std::string FieldPath(const rk::DataNode& w, const std::string& key) {
  return w.path().empty() ? key : w.path() + "." + key;
}

/// An element named by a field, listed for the check at load; empty when the field is left out.
std::string ElementField(const rk::DataNode& w, const std::string& key, Links& links,
                         rk::UiPart parts = rk::UiPart::Rect, std::string widget = {}) {
  if (!w.Has(key)) return {};
  const std::string name = w.String(key);
  if (name.empty()) w.Reject("the name of an element (not empty)", key);
  links.push_back({FieldPath(w, key), name, parts, std::move(widget)});
  return name;
}

/// The widget's own element must carry these parts.
void NeedsOwn(const rk::DataNode& w, Links& links, rk::UiPart parts) {
  links.push_back({FieldPath(w, "type"), {}, parts, {}});
}

rk::GameObject& ElementOr(const rk::UiLayout& layout, const std::string& name, rk::GameObject& self) {
  return name.empty() ? self : layout.Object(name);
}

// ---------------------------------------------------------------- tabs

enum class TabCall { SetUpgradeActive, Show, Hide, Press, Release };

struct TabAction {
  TabCall call = TabCall::Show;
  std::string on;  ///< empty: the tab's own element
};

/// The calls a tab's action may name, and the widget each needs on its element.
struct TabCallName {
  const char* name;
  TabCall call;
  const char* widget;
};
constexpr TabCallName kTabCalls[] = {{"SetUpgradeActive", TabCall::SetUpgradeActive, "UIUpgrade"},
                                     {"Show", TabCall::Show, ""},
                                     {"Hide", TabCall::Hide, ""},
                                     {"Press", TabCall::Press, "Button3D"},
                                     {"Release", TabCall::Release, "Button3D"}};

std::vector<TabAction> ReadTabActions(const rk::DataNode& w, const std::string& key, Links& links) {
  std::vector<TabAction> out;
  if (!w.Has(key)) return out;
  for (const rk::DataNode& a : w.Array(key)) {
    OnlyFields(a, {"call", "on"});
    const std::string call = a.String("call");
    const auto* named = std::find_if(std::begin(kTabCalls), std::end(kTabCalls), [&](const TabCallName& c) { return call == c.name; });
    if (named == std::end(kTabCalls)) a.Reject("one of SetUpgradeActive, Show, Hide, Press, Release", "call");
    TabAction action{named->call, {}};
    if (a.Has("on")) action.on = ElementField(a, "on", links, rk::UiPart::Rect, named->widget);
    else if (*named->widget) links.push_back({FieldPath(a, "call"), {}, rk::UiPart::Rect, named->widget});
    out.push_back(std::move(action));
  }
  return out;
}

/// Adds the actions to a tab's list; each finds its component when raised, since the widgets
/// of a screen are added one element at a time.
void Wire(TabButton& tab, rk::CallbackList<>& list, const std::vector<TabAction>& actions, const rk::UiLayout& layout) {
  for (const TabAction& a : actions) {
    rk::Ref<rk::GameObject> on = ElementOr(layout, a.on, tab.gameObject());
    const TabCall call = a.call;
    (void)list.Add(tab, [on, call] {
      rk::GameObject* go = on.Get();
      if (!go) return;
      switch (call) {
        case TabCall::SetUpgradeActive:
          if (UIUpgrade* u = go->GetComponent<UIUpgrade>()) u->SetUpgradeActive();
          break;
        case TabCall::Show: go->SetActive(true); break;
        case TabCall::Hide: go->SetActive(false); break;
        case TabCall::Press:
        case TabCall::Release:
          if (Button3D* b = go->GetComponent<Button3D>()) b->SetDisplayActive(call == TabCall::Press);
          break;
      }
    });
  }
}

// ---------------------------------------------------------------- one reader per widget
// Each reads the widget's fields, lists the elements they name, and returns how to add the
// widget to an element as the screen is built. (The values are kept, not a component: the
// screens outlive every engine object.)

/// Adds the widget with nothing to set.
template <typename T>
rk::UiWidgetBuild AddPlain() {
  return [](rk::GameObject& go, const rk::UiLayout&) { (void)go.AddComponent<T>(); };
}

rk::UiWidgetBuild ReadPopupView(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {});
  NeedsOwn(w, links, rk::UiPart::Group);
  return AddPlain<PopupView>();
}

rk::UiWidgetBuild ReadUIPulse(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"speed", "alpha", "unscaledTime", "time"});
  NeedsOwn(w, links, rk::UiPart::Image);
  const float speed = w.Float("speed", -kLarge, kLarge);
  const rk::Curve alpha = rk::Curve::FromData(w.Child("alpha"));
  const bool unscaledTime = w.BoolOr("unscaledTime", false);
  const float time = w.Has("time") ? w.Float("time", -kLarge, kLarge) : 0.0f;
  return [=](rk::GameObject& go, const rk::UiLayout&) {
    UIPulse& p = go.AddComponent<UIPulse>();
    p.speed = speed;
    p.alpha = alpha;
    p.unscaledTime = unscaledTime;
    p.time = time;
  };
}

rk::UiWidgetBuild ReadUITransformPulse(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"target", "speed", "amplitude", "time"});
  const std::string target = ElementField(w, "target", links);
  const float speed = w.Float("speed", -kLarge, kLarge);
  const float amplitude = w.Float("amplitude", -10.0f, 10.0f);
  const float time = w.Has("time") ? w.Float("time", -kLarge, kLarge) : 0.0f;
  return [=](rk::GameObject& go, const rk::UiLayout& layout) {
    UITransformPulse& p = go.AddComponent<UITransformPulse>();
    if (!target.empty()) p.target = layout.Object(target);
    p.speed = speed;
    p.amplitude = amplitude;
    p.time = time;
  };
}

rk::UiWidgetBuild ReadTutorial(const rk::DataNode& w, Links&) {
  OnlyFields(w, {"position", "amplitude", "speed"});
  const rk::Curve position = rk::Curve::FromData(w.Child("position"));
  const float amplitude = w.Float("amplitude", -kLarge, kLarge);
  const float speed = w.Float("speed", -kLarge, kLarge);
  return [=](rk::GameObject& go, const rk::UiLayout&) {
    Tutorial& t = go.AddComponent<Tutorial>();
    t.position = position;
    t.amplitude = amplitude;
    t.speed = speed;
  };
}

rk::UiWidgetBuild ReadButton3D(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"target", "onClickOffset", "overrideDisplayActive"});
  const std::string target = ElementField(w, "target", links);
  const float offset = w.Float("onClickOffset", -kLarge, kLarge);
  const bool overrideDisplay = w.BoolOr("overrideDisplayActive", false);
  return [=](rk::GameObject& go, const rk::UiLayout& layout) {
    Button3D& b = go.AddComponent<Button3D>();
    if (!target.empty()) b.target = layout.Rect(target);
    b.onClickOffset = offset;
    b.overrideDisplayActive = overrideDisplay;
  };
}

rk::UiWidgetBuild ReadTabGroup(const rk::DataNode& w, Links&) {
  OnlyFields(w, {});
  return AddPlain<TabGroup>();
}

rk::UiWidgetBuild ReadTabButton(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"group", "onTabSelected", "onTabDeselected"});
  if (!w.Has("group")) w.Reject("the name of the element that carries the tab's TabGroup", "group");
  NeedsOwn(w, links, rk::UiPart::Image);
  const std::string group = ElementField(w, "group", links, rk::UiPart::Rect, "TabGroup");
  const std::vector<TabAction> selected = ReadTabActions(w, "onTabSelected", links);
  const std::vector<TabAction> deselected = ReadTabActions(w, "onTabDeselected", links);
  const std::string path = FieldPath(w, "group");
  return [=](rk::GameObject& go, const rk::UiLayout& layout) {
    rk::GameObject& groupObject = layout.Object(group);
    // The group picks its last tab in its first-frame step, which runs in the order the
    // widgets were added: after the tabs' own steps only when it is added after them.
    if (groupObject.GetComponent<TabGroup>())
      throw rk::DataError(layout.file() + ": " + path + ": expected \"" + group +
                          "\" to come after the tab in the file (an element holding the tabs, or a later one), "
                          "so that every tab joins the group before it selects one");
    TabButton& tab = go.AddComponent<TabButton>();
    tab.tabGroupObject = groupObject;
    Wire(tab, tab.onTabSelected, selected, layout);
    Wire(tab, tab.onTabDeselected, deselected, layout);
  };
}

rk::UiWidgetBuild ReadUIUpgrade(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"upgradeType"});
  NeedsOwn(w, links, rk::UiPart::Image);
  const std::string name = w.String("upgradeType");
  if (name != "Speed" && name != "Coins") w.Reject("Speed or Coins", "upgradeType");
  const UpgradeType type = name == "Speed" ? UpgradeType::Speed : UpgradeType::Coins;
  const std::string path = FieldPath(w, "type");
  return [type, path](rk::GameObject& go, const rk::UiLayout& layout) {
    const rk::Transform* parent = go.transform().parent();
    if (!parent || !parent->gameObject().GetComponent<rk::UiImage>())
      throw rk::DataError(layout.file() + ": " + path + ": expected the parent of \"" + go.name +
                          "\" to carry an image (the tab's backdrop colour)");
    go.AddComponent<UIUpgrade>().upgradeType = type;
  };
}

rk::UiWidgetBuild ReadUnlockObjectPopup(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"button", "title", "describe", "content", "duration"});
  NeedsOwn(w, links, rk::UiPart::Group);
  for (const char* key : {"button", "title", "describe", "content"})
    if (!w.Has(key)) w.Reject("the name of an element", key);
  const std::string button = ElementField(w, "button", links, rk::UiPart::Button);
  const std::string title = ElementField(w, "title", links, rk::UiPart::Text);
  const std::string describe = ElementField(w, "describe", links, rk::UiPart::Text);
  const std::string content = ElementField(w, "content", links);
  const float duration = w.Has("duration") ? w.Float("duration", -kLarge, kLarge) : 2.0f;
  return [=](rk::GameObject& go, const rk::UiLayout& layout) {
    UnlockObjectPopup& p = go.AddComponent<UnlockObjectPopup>();
    p.button = layout.Get<rk::Button>(button);
    p.title = layout.Get<rk::Text>(title);
    p.describe = layout.Get<rk::Text>(describe);
    p.content = layout.Object(content);
    p.duration = duration;
  };
}

rk::UiWidgetBuild ReadSaveNotice(const rk::DataNode& w, Links& links) {
  OnlyFields(w, {"seconds", "fadeSeconds"});
  NeedsOwn(w, links, rk::UiPart::Group);
  const float seconds = w.Float("seconds", 0.0f, 600.0f);
  const float fadeSeconds = w.Float("fadeSeconds", 0.0f, 60.0f);
  return [=](rk::GameObject& go, const rk::UiLayout&) {
    SaveNotice& n = go.AddComponent<SaveNotice>();
    n.seconds = seconds;
    n.fadeSeconds = fadeSeconds;
  };
}

}  // namespace

void RegisterPanelWidgets(rk::UiWidgetTypes& types) {
  types.RegisterLinked("PopupView", ReadPopupView);
  types.RegisterLinked("UIPulse", ReadUIPulse);
  types.RegisterLinked("UITransformPulse", ReadUITransformPulse);
  types.RegisterLinked("Tutorial", ReadTutorial);
  types.RegisterLinked("Button3D", ReadButton3D);
  types.RegisterLinked("TabGroup", ReadTabGroup);
  types.RegisterLinked("TabButton", ReadTabButton);
  types.RegisterLinked("UIUpgrade", ReadUIUpgrade);
  types.RegisterLinked("UnlockObjectPopup", ReadUnlockObjectPopup);
  types.RegisterLinked("SaveNotice", ReadSaveNotice);
}

}  // namespace game
