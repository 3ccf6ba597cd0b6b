#pragma once
// A short notice that progress cannot be saved (a folder that cannot be written, a full disk, a
// browser storage that refuses the save). It shows once per run, at the first failed save, stays
// `seconds` of real time and fades out over `fadeSeconds`; the reason goes to the log. Needs a
// canvas group on its own object, which it keeps hidden and deaf to the pointer otherwise.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class SaveNotice : public rk::Component {
  RK_COMPONENT(SaveNotice)
 public:
  float seconds = 4.0f;      ///< real seconds the notice stays fully shown
  float fadeSeconds = 0.5f;  ///< real seconds of its fade out

  // Whether it has been shown in this run is the game's (GameContext::saveNoticeTold).

  void Awake() override;
  void Update() override;
  void Visit(rk::FieldVisitor& v) override { v("group_", group_); }

 private:
  rk::Ref<rk::CanvasGroup> group_;
  float shownFor_ = -1.0f;  ///< real seconds since it was shown here; negative while not shown
};

}  // namespace game
