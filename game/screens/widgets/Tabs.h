#pragma once
// A row of tabs with one selected. Each tab subscribes to its group before the first frame; the
// group then selects its last tab. Selecting raises the old tab's onTabDeselected (even when it
// is the same tab) before the new tab's onTabSelected.
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiImage.h"

namespace game {

class TabGroup;

class TabButton : public rk::Component,
                  public rk::IPointerEnterHandler,
                  public rk::IPointerClickHandler,
                  public rk::IPointerExitHandler {
  RK_COMPONENT(TabButton)
 public:
  rk::Ref<TabGroup> tabGroup;
  /// Where tabGroup is found at the first frame when it is not set (a screen file names the
  /// group's element, whose widget is added after the tabs).
  rk::Ref<rk::GameObject> tabGroupObject;
  rk::Ref<rk::UiImage> background;  ///< the image on the tab's own object, set before the first frame
  rk::CallbackList<> onTabSelected;
  rk::CallbackList<> onTabDeselected;

  void Select() { onTabSelected.Raise(); }
  void Deselect() { onTabDeselected.Raise(); }

  void Start() override;
  void OnPointerEnter(const rk::PointerEventData& e) override;
  void OnPointerClick(const rk::PointerEventData& e) override;
  void OnPointerExit(const rk::PointerEventData& e) override;
  void Visit(rk::FieldVisitor& v) override {
    v("tabGroup", tabGroup, "tabGroupObject", tabGroupObject, "background", background, "onTabSelected", onTabSelected,
      "onTabDeselected", onTabDeselected);
  }
};

class TabGroup : public rk::Component {
  RK_COMPONENT(TabGroup)
 public:
  std::vector<rk::Ref<TabButton>> tabButtons;  ///< in subscription order (authored ones first)
  rk::Ref<TabButton> selectedTab;

  /// Appends the tab (no duplicate test).
  void Subscribe(TabButton& button);
  void OnTabSelected(TabButton& button);
  void OnTabEnter(TabButton& button);
  void OnTabExit(TabButton& button);
  /// Visits every tab but the selected one; unselected and hovered tabs keep their look.
  void ResetTabs();

  /// Selects the last tab of the list (none when the list is empty).
  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("tabButtons", tabButtons, "selectedTab", selectedTab); }
};

}  // namespace game
