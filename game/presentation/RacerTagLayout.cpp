#include "game/presentation/RacerTagLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Cart.h"
#include "game/core/CartManager.h"
#include "game/presentation/ActorTag.h"
#include "game/presentation/CameraController.h"
#include "game/racers/PlayerCartController.h"

namespace game {

float RacerTagLayout::DistanceAlpha(float distance) const {
  if (tuning.fadeEnd <= tuning.fadeStart) return distance < tuning.fadeEnd ? 1.0f : 0.0f;
  return rk::Clamp01((tuning.fadeEnd - distance) / (tuning.fadeEnd - tuning.fadeStart));
}

float RacerTagLayout::ReadableScale(float baseScale, float rectHeight, float distance, float fovDegrees) const {
  if (rectHeight <= 0.0f || distance <= 0.0f) return baseScale;
  // The world height the screen shows at that distance, and the share the tag must take of it.
  const float visible = 2.0f * distance * std::tan(fovDegrees * 0.5f * rk::kDeg2Rad);
  return std::max(baseScale, tuning.minScreenHeight * visible / rectHeight);
}

void RacerTagLayout::LateUpdate() {
  rk::Engine& engine = gameObject().engine();
  const rk::Camera* camera = CameraController::camera.Get();
  const CartManager* roster = CartManager::Instance();
  if (!engine.presenting() || !camera || !roster) return;
  const float screenHeight = static_cast<float>(engine.screen().height);
  const rk::Vec3 eye = camera->transform().position();
  const float tanHalf = std::tan(camera->fieldOfView * 0.5f * rk::kDeg2Rad);
  auto pixelsPerUnit = [&](float distance) { return screenHeight / (2.0f * std::max(distance, 0.01f) * tanHalf); };

  struct Placed {
    ActorTag* tag;
    rk::CanvasGroup* group;
    float distance;
    bool inFront;
    ScreenBox box;
  };
  std::vector<Placed> opponents;
  std::vector<ScreenBox> keepClear;  // the player's tag and kart
  for (const rk::Ref<Cart>& ref : roster->activeCarts) {
    Cart* cart = ref.Get();
    rk::GameObject* tagObject = cart ? cart->actorTag.Get() : nullptr;
    ActorTag* tag = tagObject ? tagObject->GetComponent<ActorTag>() : nullptr;
    if (!tag) continue;
    tag->Follow();
    const bool player = dynamic_cast<PlayerCartController*>(tag->cart.Get()) != nullptr;
    rk::Transform& t = tagObject->transform();
    const rk::Rect rect = rk::RectTransform::Ensure(*tagObject).rect();
    const float distance = glm::length(t.position() - eye);
    if (!player) t.SetLocalScale(rk::Vec3(ReadableScale(tag->baseScale(), rect.height, distance, camera->fieldOfView)));
    const rk::Vec3 s = camera->WorldToScreenPoint(t.position());
    const float k = t.localScale().x * pixelsPerUnit(distance);
    const rk::Vec2 half(rect.width * k * 0.5f, rect.height * k * 0.5f);
    const ScreenBox box{rk::Vec2(s) - half, rk::Vec2(s) + half};
    if (player) {
      keepClear.push_back(box);
      if (const rk::Rigidbody* body = cart->rigidbody.Get()) {
        const rk::Vec3 p = body->gameObject().transform().position();
        const rk::Vec3 ks = camera->WorldToScreenPoint(p);
        const float e = tuning.kartExtent * pixelsPerUnit(glm::length(p - eye));
        keepClear.push_back({rk::Vec2(ks) - rk::Vec2(e), rk::Vec2(ks) + rk::Vec2(e)});
      }
      continue;
    }
    opponents.push_back({tag, tagObject->GetComponent<rk::CanvasGroup>(), distance, s.z > 0.0f, box});
  }

  // Nearest first: a nearer tag wins the place; a farther one it would cover fades away.
  std::stable_sort(opponents.begin(), opponents.end(),
                   [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
  std::vector<ScreenBox> shown;
  const float step = rk::Clamp01(tuning.fadeRate * engine.time().unscaledDeltaTime);
  for (const Placed& o : opponents) {
    if (!o.group) continue;
    const auto covers = [&](const ScreenBox& b) { return o.box.Overlaps(b); };
    if (!o.inFront || std::any_of(keepClear.begin(), keepClear.end(), covers)) {
      o.group->alpha = 0.0f;  // never over the player, not even while fading
      continue;
    }
    float target = DistanceAlpha(o.distance);
    if (std::any_of(shown.begin(), shown.end(), covers)) target = 0.0f;
    o.group->alpha += (target - o.group->alpha) * step;
    if (target > 0.0f) shown.push_back(o.box);
  }
}

}  // namespace game
