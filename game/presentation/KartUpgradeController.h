#pragma once
// Shows a kart's upgrade stage: the stage picks the body texture and switches the parts gained
// per stage on, so the player's kart visibly grows as its speed upgrade rises.
#include <map>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace rk {
class MeshRenderer;
}

namespace game {

struct KartUpgrade {
  std::vector<rk::Ref<rk::GameObject>> upgradesActive;    ///< shown from this stage on
  std::vector<rk::Ref<rk::GameObject>> upgradesInactive;  ///< shown only before this stage
  rk::TexturePtr cartTexture;
  rk::CallbackList<> customUpgradeEvent;  ///< runs each time a stage at or past this one is applied

  void Visit(rk::FieldVisitor& v) {
    v("upgradesActive", upgradesActive, "upgradesInactive", upgradesInactive, "customUpgradeEvent", customUpgradeEvent);
  }
};

/// Stage number (0, 1, 2, ... without gaps) to its look.
using KartUpgradeDictionary = std::map<int, KartUpgrade>;

class KartUpgradeController : public rk::Component {
  RK_COMPONENT(KartUpgradeController)
 public:
  KartUpgradeDictionary cartUpgrades;
  rk::Ref<rk::MeshRenderer> cartMeshRenderer;
  std::vector<rk::Ref<rk::GameObject>> tailpipes;
  std::vector<rk::Vec3> tailpipePositionSmall;
  std::vector<rk::Vec3> tailpipePositionBig;

  /// Applies stage `index`, clamped to the stages there are for the texture; every stage up to
  /// `index` shows its parts and runs its event again.
  void SetUpgradeStage(int index);
  void SetTailpipePosition(bool big);
  /// Bindable forms of SetTailpipePosition for a stage's event.
  void UseBigTailpipes() { SetTailpipePosition(true); }
  void UseSmallTailpipes() { SetTailpipePosition(false); }

  void Visit(rk::FieldVisitor& v) override {
    for (auto& [stage, upgrade] : cartUpgrades) v("upgrade", upgrade);
    v("cartMeshRenderer", cartMeshRenderer, "tailpipes", tailpipes);
  }
};

}  // namespace game
