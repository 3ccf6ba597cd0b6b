#include "game/screens/widgets/Tabs.h"

#include "engine/core/GameObject.h"

namespace game {

void TabButton::Start() {
  background = gameObject().GetComponent<rk::UiImage>();
  if (!tabGroup && tabGroupObject) tabGroup = tabGroupObject->GetComponent<TabGroup>();
  if (TabGroup* group = tabGroup.Get()) group->Subscribe(*this);
}

void TabButton::OnPointerClick(const rk::PointerEventData&) {
  if (TabGroup* group = tabGroup.Get()) group->OnTabSelected(*this);
}

void TabButton::OnPointerEnter(const rk::PointerEventData&) {
  if (TabGroup* group = tabGroup.Get()) group->ResetTabs();
}

void TabButton::OnPointerExit(const rk::PointerEventData&) {
  if (TabGroup* group = tabGroup.Get()) group->ResetTabs();
}

void TabGroup::Subscribe(TabButton& button) { tabButtons.emplace_back(button); }

void TabGroup::Start() {
  // The tabs subscribe in their own first-frame steps, which run before this one when they were
  // made earlier; a group left with no tab has nothing to select.
  for (auto it = tabButtons.rbegin(); it != tabButtons.rend(); ++it) {
    if (TabButton* last = it->Get()) {
      OnTabSelected(*last);
      return;
    }
  }
}

void TabGroup::OnTabSelected(TabButton& button) {
  if (TabButton* old = selectedTab.Get()) old->Deselect();
  selectedTab = button;
  button.Select();
  ResetTabs();
}

void TabGroup::OnTabEnter(TabButton&) { ResetTabs(); }
void TabGroup::OnTabExit(TabButton&) { ResetTabs(); }

void TabGroup::ResetTabs() {
  for (const rk::Ref<TabButton>& tab : tabButtons) {
    if (!tab || tab.Get() == selectedTab.Get()) continue;
    // Unselected tabs keep the look the screen file gave them.
  }
}

}  // namespace game
