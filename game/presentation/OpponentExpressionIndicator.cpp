#include "game/presentation/OpponentExpressionIndicator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/racers/Cart.h"
#include "game/presentation/camera/CameraController.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/core/GameContext.h"

namespace game {

OpponentExpressionIndicator::Placement OpponentExpressionIndicator::Place(rk::Vec3 s, const rk::Vec2& screen) {
  if (s.z > 0.0f && s.x > 0.0f && s.x < screen.x && s.y > 0.0f && s.y < screen.y) return {};  // seen: no marker
  const rk::Vec2 c = screen * 0.5f;
  rk::Vec2 p = rk::Vec2(s.x, s.y) - c;
  // Behind the camera the projection comes out mirrored about the screen's centre.
  if (s.z < 0.0f) p = -p;
  if (std::fabs(p.x) < 1e-3f && std::fabs(p.y) < 1e-3f) p = rk::Vec2(0.0f, -1.0f);  // straight behind: below
  // Out from the centre toward the kart, to where that line meets the edge box.
  const rk::Vec2 b = c * kEdgeBox;
  const float tx = std::fabs(p.x) > 1e-6f ? b.x / std::fabs(p.x) : 1e30f;
  const float ty = std::fabs(p.y) > 1e-6f ? b.y / std::fabs(p.y) : 1e30f;
  const rk::Vec2 e = p * std::min(tx, ty);
  const float angle = std::atan2(p.y, p.x) - rk::kPi * 0.5f;
  return {true, c + e, angle * rk::kRad2Deg};
}

void OpponentExpressionIndicator::Start() { rectTransform_ = &rk::RectTransform::Ensure(gameObject()); }

void OpponentExpressionIndicator::Update() {
  const OpponentCartController* opponent = target.Get();
  const rk::Camera* camera = GameContext::Of(*this).camera.Get();
  rk::RectTransform* rect = rectTransform_.Get();
  if (!opponent) cart_ = nullptr;
  else if (!cart_ || &cart_->gameObject() != &opponent->gameObject()) cart_ = opponent->gameObject().GetComponent<Cart>();
  const Cart* cart = cart_.Get();
  const rk::Rigidbody* body = cart ? cart->rigidbody.Get() : nullptr;
  // A knocked-out opponent (its kart hidden) or one that is gone has no marker.
  bool shown = body && (!cart->cartVisuals || cart->cartVisuals->activeSelf());
  // Where it sits on the screen matters only to a picture someone sees.
  Placement place;
  if (shown && camera && rect && gameObject().engine().presenting()) {
    const rk::Screen& screen = gameObject().engine().screen();
    const rk::Vec3 s = camera->WorldToScreenPoint(body->gameObject().transform().position());
    place = Place(s, rk::Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
    shown = place.visible;  // an opponent in view carries its own name tag
  }
  for (rk::Transform* child : transform().children())
    if (child->gameObject().activeSelf() != shown) child->gameObject().SetActive(shown);
  if (!shown || !place.visible) return;
  rk::Transform& t = rect->transform();
  t.SetPosition(rk::Vec3(place.position, t.position().z));
  t.SetRotation(rk::Euler(rk::Vec3(0.0f, 0.0f, place.angleDegrees)));
}

}  // namespace game
