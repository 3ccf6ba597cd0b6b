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
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/presentation/ActorTag.h"
#include "game/presentation/camera/CameraController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"
#include "game/core/GameContext.h"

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

float RacerTagLayout::LiftToClear(ScreenBox box, std::span<const ScreenBox> clear, float limit) {
  float lift = 0.0f;
  for (std::size_t guard = 0; guard <= clear.size(); ++guard) {
    const ScreenBox at{box.lo + rk::Vec2(0.0f, lift), box.hi + rk::Vec2(0.0f, lift)};
    const auto hit = std::find_if(clear.begin(), clear.end(), [&](const ScreenBox& b) { return at.Overlaps(b); });
    if (hit == clear.end()) return lift;
    lift = hit->hi.y - box.lo.y + 1.0f;  // just above the box it meets
    if (lift > limit) return -1.0f;
  }
  return -1.0f;
}

void RacerTagLayout::LateUpdate() {
  rk::Engine& engine = gameObject().engine();
  const rk::Camera* camera = GameContext::Of(*this).camera.Get();
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!engine.presenting() || !camera || !roster) return;
  const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get();
  const bool covered = ui && ui->RaceCovered();
  if (auto* markers = gameObject().GetComponent<rk::CanvasGroup>()) markers->alpha = covered ? 0.0f : 1.0f;
  const float screenHeight = static_cast<float>(engine.screen().height);
  const rk::Vec3 eye = camera->transform().position();
  const rk::Vec3 up = camera->transform().rotation() * rk::Vec::Up;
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
  std::vector<ScreenBox> keepClear;  // the player's tag and kart, the kill counter
  float playerDistance = 0.0f;
  for (const rk::Ref<Cart>& ref : roster->activeCarts) {
    Cart* cart = ref.Get();
    rk::GameObject* tagObject = cart ? cart->actorTag.Get() : nullptr;
    ActorTag* tag = tagObject ? tagObject->GetComponent<ActorTag>() : nullptr;
    if (!tag) continue;
    tag->lift = rk::Vec3(0.0f);
    tag->Follow();
    rk::CanvasGroup* group = tagObject->GetComponent<rk::CanvasGroup>();
    const bool player = tag->cart && tag->cart->IsPlayer();
    if (covered) {
      if (group) group->alpha = 0.0f;
      continue;
    }
    rk::Transform& t = tagObject->transform();
    const rk::Rect rect = rk::RectTransform::Ensure(*tagObject).rect();
    const float distance = glm::length(t.position() - eye);
    if (!player) t.SetLocalScale(rk::Vec3(ReadableScale(tag->baseScale(), rect.height, distance, camera->fieldOfView)));
    const rk::Vec3 s = camera->WorldToScreenPoint(t.position());
    const float k = t.localScale().x * pixelsPerUnit(distance);
    const rk::Vec2 half(rect.width * k * 0.5f, rect.height * k * 0.5f);
    const ScreenBox box{rk::Vec2(s) - half, rk::Vec2(s) + half};
    if (player) {
      if (group) group->alpha = 1.0f;
      playerDistance = distance;
      keepClear.push_back(box);
      if (const rk::Rigidbody* body = cart->rigidbody.Get()) {
        const rk::Vec3 p = body->gameObject().transform().position();
        const rk::Vec3 ks = camera->WorldToScreenPoint(p);
        const float e = tuning.kartExtent * pixelsPerUnit(glm::length(p - eye));
        keepClear.push_back({rk::Vec2(ks) - rk::Vec2(e), rk::Vec2(ks) + rk::Vec2(e)});
      }
      continue;
    }
    opponents.push_back({tag, group, distance, s.z > 0.0f, box});
  }
  if (covered) return;
  if (ui && ui->hud().kills && ui->hud().kills->gameObject().activeInHierarchy()) {
    const auto corners = ui->hud().kills->worldCorners();
    ScreenBox b{rk::Vec2(corners[0]), rk::Vec2(corners[0])};
    for (const rk::Vec3& c : corners) {
      b.lo = glm::min(b.lo, rk::Vec2(c));
      b.hi = glm::max(b.hi, rk::Vec2(c));
    }
    keepClear.push_back(b);
  }

  // Nearest first: a nearer tag wins the place; a farther one it would cover moves up out of
  // the way, or fades away when that would take it too far from its kart.
  std::stable_sort(opponents.begin(), opponents.end(),
                   [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
  // What a tag must keep clear of: the player's boxes first, then each tag shown so far.
  std::vector<ScreenBox> blockers = std::move(keepClear);
  const std::size_t playerBoxes = blockers.size();
  const float step = rk::Clamp01(tuning.fadeRate * engine.time().unscaledDeltaTime);
  const float limit = tuning.maxLift * screenHeight;
  for (const Placed& o : opponents) {
    if (!o.group) continue;
    // A kart nearer the camera than the player's is passing it or behind the camera: its tag
    // would lie across the player's kart.
    if (!o.inFront || o.distance < playerDistance) {
      o.group->alpha = 0.0f;
      continue;
    }
    const float clearOfPlayer = LiftToClear(o.box, std::span(blockers).first(playerBoxes), limit);
    if (clearOfPlayer < 0.0f) {
      o.group->alpha = 0.0f;  // never over the player, not even while fading
      continue;
    }
    const float lift = LiftToClear(o.box, blockers, limit);
    float target = DistanceAlpha(o.distance);
    ScreenBox box = o.box;
    float used = lift;
    if (lift < 0.0f) {
      target = 0.0f;  // no room among the nearer tags: it fades, kept clear of the player only
      used = clearOfPlayer;
    }
    if (used > 0.0f) {
      o.tag->lift = up * (used / pixelsPerUnit(o.distance));
      o.tag->Follow();
      box.lo.y += used;
      box.hi.y += used;
    }
    o.group->alpha += (target - o.group->alpha) * step;
    if (target > 0.0f) blockers.push_back(box);
  }
}

}  // namespace game
