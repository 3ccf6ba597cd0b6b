/*
 * Applies an upgrade stage by setting the body texture, then walking the stages in rising order to
 * switch parts and raise events.
 */
#include "game/presentation/KartUpgradeController.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"

namespace game {

namespace {
void Show(const std::vector<rk::Ref<rk::GameObject>>& parts, bool visible) {
  for (const auto& part : parts)
    if (part) part->SetActive(visible);
}
}  // namespace

void KartUpgradeController::SetUpgradeStage(int index) {
  const int stages = static_cast<int>(cartUpgrades.size());
  if (stages == 0) return;  // a kart without stages keeps its look
  // Only the texture lookup is clamped: with 3 stages, index 5 takes the texture of stage 2, while
  // -1 takes that of stage 0 but shows no stage's gained parts.
  const auto picked = cartUpgrades.find(std::clamp(index, 0, stages - 1));
  if (picked != cartUpgrades.end() && picked->second.cartTexture && cartMeshRenderer)
    cartMeshRenderer->material().texture = picked->second.cartTexture;
  for (int k = 0; k < stages; ++k) {
    const auto stage = cartUpgrades.find(k);
    if (stage == cartUpgrades.end()) continue;
    KartUpgrade& upgrade = stage->second;
    Show(upgrade.upgradesActive, k <= index);
    // Later stages run last, so they decide for a part listed in several.
    Show(upgrade.upgradesInactive, k > index);
    if (k <= index) upgrade.customUpgradeEvent.Raise();
  }
}

void KartUpgradeController::SetTailpipePosition(bool big) {
  const std::vector<rk::Vec3>& layout = big ? tailpipePositionBig : tailpipePositionSmall;
  // Handles two pipes at most, fewer when either list is shorter.
  for (std::size_t i = 0; i < 2 && i < tailpipes.size() && i < layout.size(); ++i)
    if (tailpipes[i]) tailpipes[i]->transform().SetLocalPosition(layout[i]);
}

}  // namespace game
