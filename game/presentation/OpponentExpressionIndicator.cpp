#include "game/presentation/OpponentExpressionIndicator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Cart.h"
#include "game/presentation/CameraController.h"
#include "game/racers/OpponentCartController.h"

namespace game {

OpponentExpressionIndicator::Placement OpponentExpressionIndicator::Place(rk::Vec3 s, const rk::Vec2& screen) {
  if (s.z > 0.0f && s.x > 0.0f && s.x < screen.x && s.y > 0.0f && s.y < screen.y) return {rk::Vec2(s.x, s.y), std::nullopt};
  if (s.z < 0.0f) s = -s;  // behind the camera the projection comes out mirrored
  const rk::Vec3 c(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  const rk::Vec3 p = s - c;
  const float angle = std::atan2(p.y, p.x) - rk::kPi * 0.5f;
  const float co = std::cos(angle), si = std::sin(angle);
  const rk::Vec3 q = c + rk::Vec3(-150.0f * si, 150.0f * co, 0.0f);
  const rk::Vec3 b = c * 0.9f;  // the edge box, about the centre
  const float m = co / -si;
  const float y = co > 0.0f ? b.y : -q.y;
  rk::Vec3 e(y / m, y, 0.0f);
  if (e.x > b.x)
    e = rk::Vec3(b.x, m * b.x, 0.0f);
  else if (e.x < -b.x)
    e = rk::Vec3(-b.x, -m * b.x, 0.0f);
  const rk::Vec3 at = e + c;
  return {rk::Vec2(at.x, at.y), angle * rk::kRad2Deg};
}

void OpponentExpressionIndicator::Start() { rectTransform_ = &rk::RectTransform::Ensure(gameObject()); }

void OpponentExpressionIndicator::Update() {
  const OpponentCartController* opponent = target.Get();
  const rk::Camera* camera = CameraController::camera.Get();
  rk::RectTransform* rect = rectTransform_.Get();
  const Cart* cart = opponent ? opponent->gameObject().GetComponent<Cart>() : nullptr;
  const rk::Rigidbody* body = cart ? cart->rigidbody.Get() : nullptr;
  // A knocked-out opponent (its kart hidden) or one that is gone has no marker.
  const bool shown = body && (!cart->cartVisuals || cart->cartVisuals->activeSelf());
  for (rk::Transform* child : transform().children())
    if (child->gameObject().activeSelf() != shown) child->gameObject().SetActive(shown);
  // Where it sits on the screen matters only to a picture someone sees.
  if (!shown || !camera || !rect || !gameObject().engine().presenting()) return;
  const rk::Screen& screen = gameObject().engine().screen();
  const rk::Vec3 s = camera->WorldToScreenPoint(body->gameObject().transform().position());
  const Placement place = Place(s, rk::Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
  rk::Transform& t = rect->transform();
  t.SetPosition(rk::Vec3(place.position, t.position().z));
  // On screen the marker points down at the opponent from above it.
  t.SetRotation(rk::Euler(rk::Vec3(0.0f, 0.0f, place.angleDegrees.value_or(180.0f))));
}

}  // namespace game
