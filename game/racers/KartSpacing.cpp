#include "game/racers/KartSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/CartManager.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

namespace {

/// The closest points of segments p0-p1 and q0-q1 (in the plane).
void ClosestPoints(const rk::Vec2& p0, const rk::Vec2& p1, const rk::Vec2& q0, const rk::Vec2& q1, rk::Vec2& onP,
                   rk::Vec2& onQ) {
  constexpr float kTiny = 1e-9f;
  const rk::Vec2 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= kTiny && e > kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else if (a > kTiny) {
    const float c = glm::dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  onP = p0 + d1 * s;
  onQ = q0 + d2 * t;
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

KartSpacingTuning KartSpacingTuning::FromData(const rk::DataNode& n) {
  KartSpacingTuning t;
  t.length = n.Float("length", 0.0f, 20.0f);
  t.width = n.Float("width", 0.0f, 20.0f);
  if (t.width > t.length) n.Fail("a footprint at least as long as it is wide", "width");
  t.height = n.Float("height", 0.0f, 20.0f);
  t.speed = n.Float("speed", 0.0f, 1000.0f);
  t.returnSpeed = n.Float("returnSpeed", 0.0f, 1000.0f);
  if (t.returnSpeed >= t.speed && t.speed > 0.0f) n.Fail("below the speed (or the looks never part)", "returnSpeed");
  t.maxOffset = n.Float("maxOffset", 0.0f, 20.0f);
  return t;
}

KartSpacing::Overlap KartSpacing::Measure(const Footprint& a, const Footprint& b, float length, float width) {
  const float half = std::max(0.0f, (length - width) * 0.5f);
  rk::Vec2 onA, onB;
  ClosestPoints(a.centre - a.forward * half, a.centre + a.forward * half, b.centre - b.forward * half,
                b.centre + b.forward * half, onA, onB);
  Overlap o;
  const rk::Vec2 between = onB - onA;
  const float distance = glm::length(between);
  o.depth = std::max(0.0f, width - distance);
  if (distance > 1e-5f) {
    o.normal = between / distance;
  } else if (const rk::Vec2 centres = b.centre - a.centre; glm::length(centres) > 1e-5f) {
    o.normal = glm::normalize(centres);
  } else {  // one on top of the other: part them across the first kart
    o.normal = rk::Vec2(a.forward.y, -a.forward.x);
  }
  return o;
}

void KartSpacing::FixedUpdate() {
  CartManager* roster = CartManager::Instance();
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
