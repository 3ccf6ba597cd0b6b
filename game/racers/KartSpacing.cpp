#include "game/racers/KartSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/CartManager.h"
#include "game/core/GameContext.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

namespace {

/// How far a rectangle (centre, unit forward, half length and half width) reaches along `axis`.
float Reach(const rk::Vec2& forward, float halfLength, float halfWidth, const rk::Vec2& axis) {
  const rk::Vec2 right(forward.y, -forward.x);
  return std::abs(glm::dot(forward, axis)) * halfLength + std::abs(glm::dot(right, axis)) * halfWidth;
}

rk::Vec2 Flat(const rk::Vec3& v) { return rk::Vec2(v.x, v.z); }

/// Moves `offset` toward zero by at most `by`.
rk::Vec2 TowardZero(const rk::Vec2& offset, float by) {
  const float length = glm::length(offset);
  return length <= by ? rk::Vec2(0.0f) : offset * ((length - by) / length);
}

struct Entry {
  Cart* cart = nullptr;
  rk::Vec2 body{0.0f};    ///< the body's place on the ground
  rk::Vec2 offset{0.0f};  ///< the looks' offset from it
  rk::Vec2 forward{0.0f, 1.0f};
  float y = 0.0f;
  float share = 1.0f;  ///< how much of a parting this kart takes against a kart of share 1
};

}  // namespace

KartSpacing::Overlap KartSpacing::Measure(const Footprint& a, const Footprint& b, float length, float width) {
  // Two rectangles overlap unless some axis (the sides of either) separates them; the axis they
  // overlap least along is the way out.
  const float halfLength = length * 0.5f, halfWidth = width * 0.5f;
  const rk::Vec2 centres = b.centre - a.centre;
  const rk::Vec2 axes[] = {a.forward, {a.forward.y, -a.forward.x}, b.forward, {b.forward.y, -b.forward.x}};
  Overlap o;
  bool first = true;
  for (const rk::Vec2& axis : axes) {
    const float along = glm::dot(centres, axis);
    const float depth = Reach(a.forward, halfLength, halfWidth, axis) + Reach(b.forward, halfLength, halfWidth, axis) - std::abs(along);
    if (depth <= 0.0f) return Overlap{0.0f, o.normal};
    if (first || depth < o.depth - 1e-6f) {
      first = false;
      o.depth = depth;
      o.normal = along < 0.0f ? -axis : axis;
    }
  }
  return o;
}

void KartSpacing::FixedUpdate() {
  CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster || tuning.length <= 0.0f || tuning.width <= 0.0f) return;
  const float dt = gameObject().engine().time().fixedDeltaTime;
  const CartController* player = roster->playerCart.Get();

  // Karts out of the race (knocked out) go back onto their bodies, quickly: the bounce is short.
  for (const rk::Ref<Cart>& ref : roster->killedOpponents)
    if (Cart* cart = ref.Get()) {
      const rk::Vec2 back = TowardZero(Flat(cart->spacingOffset), tuning.speed * dt);
      cart->spacingOffset = rk::Vec3(back.x, 0.0f, back.y);
    }

  std::vector<Entry> karts;
  karts.reserve(roster->activeCarts.size());
  for (const rk::Ref<Cart>& ref : roster->activeCarts) {
    Cart* cart = ref.Get();
    if (!cart || !cart->rigidbody || !cart->cartVisuals) continue;
    const CartController* controller = cart->cartController();
    Entry e;
    e.cart = cart;
    e.offset = TowardZero(Flat(cart->spacingOffset), tuning.returnSpeed * dt);
    // Racing, or landed (sliding to a stop or parked): a dead kart falling away, or the field held
    // on the grid or for a video, goes back onto its body and is left alone.
    if (!controller || (!controller->isActive && !controller->landed())) {
      cart->spacingOffset = rk::Vec3(e.offset.x, 0.0f, e.offset.y);
      continue;
    }
    const rk::Vec3 p = cart->rigidbody->position();
    e.body = Flat(p);
    e.y = p.y;
    if (const rk::Vec2 f = Flat(cart->cartVisuals->transform().forward()); glm::length(f) > 1e-4f) e.forward = glm::normalize(f);
    e.share = controller == player ? 0.0f : 1.0f;
    karts.push_back(e);
  }

  const float step = tuning.speed * dt;
  for (std::size_t i = 0; i < karts.size(); ++i) {
    for (std::size_t j = i + 1; j < karts.size(); ++j) {
      Entry& a = karts[i];
      Entry& b = karts[j];
      const float shares = a.share + b.share;
      if (shares <= 0.0f || std::abs(a.y - b.y) > tuning.height) continue;
      const Overlap o = Measure({a.body + a.offset, a.forward}, {b.body + b.offset, b.forward}, tuning.length, tuning.width);
      if (o.depth <= 0.0f) continue;
      const float apart = std::min(o.depth, step);
      deepest_ = std::max(deepest_, o.depth - apart);
      a.offset -= o.normal * (apart * a.share / shares);
      b.offset += o.normal * (apart * b.share / shares);
    }
  }
  for (const Entry& e : karts) {
    rk::Vec2 offset = e.offset;
    if (const float length = glm::length(offset); length > tuning.maxOffset) offset *= tuning.maxOffset / length;
    e.cart->spacingOffset = rk::Vec3(offset.x, 0.0f, offset.y);
  }
}

}  // namespace game
