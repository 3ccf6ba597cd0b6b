// The physics world's contacts: gathered from Bullet's manifolds into pairs of colliders after
// each step, then told to the components as enter, stay and exit, in pair order.
#include <algorithm>
#include <utility>

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace rk {

using detail::ColliderAt;
using detail::kContactOffset;
using detail::LayerOf;
using detail::TagOf;

Vec3 PhysicsWorld::Impl::VelocityOf(const ColliderState& cs) {
  return cs.body ? cs.body->velocityBeforeStep : Vec3(0.0f);
}

void PhysicsWorld::Impl::GatherContacts() {
  ++stepId;
  const int count = dispatcher.getNumManifolds();
  Pair* last = nullptr;  // map nodes stay put while others are added
  PairKey lastKey{0, 0};
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const ObjectTag* t0 = TagOf(m->getBody0());
    const ObjectTag* t1 = TagOf(m->getBody1());
    if (!t0 || !t1) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kContactOffset) continue;
      if (pt.m_contactPointFlags & detail::kClosingPoint) continue;  // a limit, not a touch
      ColliderState* c0 = ColliderAt(*t0, pt.m_index0);
      ColliderState* c1 = ColliderAt(*t1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->builtTrigger || c1->builtTrigger;
      const bool swapped = c0->serial > c1->serial;
      ColliderState* a = swapped ? c1 : c0;
      ColliderState* b = swapped ? c0 : c1;
      // A manifold's points mostly belong to one pair: look it up once for the run of them.
      const PairKey key{a->serial, b->serial};
      bool inserted = false;
      if (!last || key != lastKey) {
        auto [it, added] = pairs.try_emplace(key);
        last = &it->second;
        lastKey = key;
        inserted = added;
      }
      Pair& p = *last;
      if (inserted) {
        p.a = a->collider;
        p.b = b->collider;
        p.trigger = trigger;
      } else if (p.trigger != trigger) {
        continue;  // the kind changed: the old contact ends, a new one starts next step
      }
      if (p.seenStep != stepId) {
        p.seenStep = stepId;
        p.contacts.clear();
        p.relativeVelocity = VelocityOf(*b) - VelocityOf(*a);
      }
      if (trigger) continue;
      if (measuring && -pt.getDistance() > deepestPenetration) {
        const int l0 = LayerOf(*c0);
        const int l1 = LayerOf(*c1);
        if ((l0 == measuredLayerA && l1 == measuredLayerB) || (l0 == measuredLayerB && l1 == measuredLayerA))
          deepestPenetration = -pt.getDistance();
      }
      const Vec3 on0 = ToVec(pt.getPositionWorldOnA());
      const Vec3 on1 = ToVec(pt.getPositionWorldOnB());
      const Vec3 toward0 = ToVec(pt.m_normalWorldOnB);
      Contact c;
      c.onA = swapped ? on1 : on0;
      c.onB = swapped ? on0 : on1;
      c.normalTowardA = swapped ? -toward0 : toward0;
      c.separation = pt.getDistance();
      p.contacts.push_back(c);
    }
  }
}

void PhysicsWorld::Impl::FillCollision(Collision& out, Collider& other, Rigidbody* otherBody, const Vec3& relative,
                                       Collider& self, const std::vector<Contact>* contacts, bool selfIsA) {
  out.collider = &other;
  out.gameObject = &other.gameObject();
  out.rigidbody = otherBody;
  out.relativeVelocity = relative;
  out.contacts.clear();
  if (!contacts) return;
  for (const Contact& c : *contacts) {
    ContactPoint cp;
    cp.point = selfIsA ? c.onB : c.onA;
    cp.normal = selfIsA ? c.normalTowardA : -c.normalTowardA;
    cp.separation = c.separation;
    cp.thisCollider = &self;
    cp.otherCollider = &other;
    out.contacts.push_back(cp);
  }
}

bool PhysicsWorld::Impl::AnyHearsStays(const GameObject& object, bool trigger) {
  for (const auto& c : object.components())
    if (c->HearsStays(trigger)) return true;
  return false;
}

bool PhysicsWorld::Impl::HearsStays(const Collider& self, const Rigidbody* body, bool trigger) {
  ColliderState* cs = self.state_;
  const int kind = trigger ? 1 : 0;
  if (cs && cs->heardAt[kind] == hearingEpoch) return cs->hears[kind];
  const bool hears = AnyHearsStays(self.gameObject(), trigger) ||
                     (body && &body->gameObject() != &self.gameObject() && AnyHearsStays(body->gameObject(), trigger));
  if (cs) {
    cs->heardAt[kind] = hearingEpoch;
    cs->hears[kind] = hears;
  }
  return hears;
}

Rigidbody* PhysicsWorld::Impl::BodyComponentOf(const Collider& c) {
  return c.state_ && c.state_->body ? c.state_->body->rigidbody : nullptr;
}

void PhysicsWorld::Impl::DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody,
                                     Collider& other, const Collision& collision) {
  const Hook hook = kind != EventKind::Stay ? Hook::Contacts : trigger ? Hook::TriggerStay : Hook::CollisionStay;
  if (trigger) {
    DeliverTo(self, selfBody, hook, [&](Component& c) {
      if (kind == EventKind::Enter) c.OnTriggerEnter(other);
      else if (kind == EventKind::Stay) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    });
    return;
  }
  DeliverTo(self, selfBody, hook, [&](Component& c) {
    if (kind == EventKind::Enter) c.OnCollisionEnter(collision);
    else if (kind == EventKind::Stay) c.OnCollisionStay(collision);
    else c.OnCollisionExit(collision);
  });
}

void PhysicsWorld::Impl::Dispatch() {
  events.clear();
  for (auto it = pairs.begin(); it != pairs.end();) {
    Pair& p = it->second;
    if (p.seenStep == stepId) {
      events.push_back({it->first, p.enteredA || p.enteredB ? EventKind::Stay : EventKind::Enter, it});
    } else if (p.enteredA || p.enteredB) {
      events.push_back({it->first, EventKind::Exit, it});
    } else {
      it = pairs.erase(it);  // seen once but never reported: nothing to end
      continue;
    }
    ++it;
  }
  const std::uint64_t ended = pairsEnded;
  ++hearingEpoch;
  for (const Event& e : events) {
    // Until a callback ends pairs, each event's pair is where the event found it.
    auto it = pairsEnded == ended ? e.at : pairs.find(e.key);
    if (it == pairs.end()) continue;  // ended by a callback (a collider left the world)
    Pair& p = it->second;
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    if (!a || !b) {
      pairs.erase(it);
      continue;
    }
    Rigidbody* ra = BodyComponentOf(*a);
    Rigidbody* rb = BodyComponentOf(*b);
    const bool trigger = p.trigger;
    if (e.kind == EventKind::Stay && !HearsStays(*a, ra, trigger) && !HearsStays(*b, rb, trigger)) continue;
    ++hearingEpoch;  // game code runs now, and may change who listens
    const Vec3 relative = p.relativeVelocity;
    const bool toldA = p.enteredA;
    const bool toldB = p.enteredB;
    if (e.kind == EventKind::Exit) {
      FillCollision(scratchA, *b, rb, relative, *a, nullptr, true);
      FillCollision(scratchB, *a, ra, -relative, *b, nullptr, false);
      pairs.erase(it);
    } else {
      FillCollision(scratchA, *b, rb, relative, *a, &p.contacts, true);
      if (e.kind == EventKind::Enter) p.enteredA = true;
    }
    const Ref<Collider> refA(a);
    const Ref<Collider> refB(b);
    if (e.kind != EventKind::Exit || toldA) DeliverSide(e.kind, trigger, *a, ra, *b, scratchA);
    // A callback may have ended the pair (exits then went out already) or destroyed a side.
    if (!refA || !refB) continue;
    if (e.kind == EventKind::Exit) {
      if (toldB) DeliverSide(e.kind, trigger, *b, rb, *a, scratchB);
      continue;
    }
    auto again = pairs.find(e.key);
    if (again == pairs.end()) continue;
    if (e.kind == EventKind::Enter) again->second.enteredB = true;
    // A stay nobody on b's side hears now (a's side may have changed that) is not told there.
    if (e.kind == EventKind::Stay && !HearsStays(*b, BodyComponentOf(*b), trigger)) continue;
    FillCollision(scratchB, *a, ra, -relative, *b, &again->second.contacts, false);
    DeliverSide(e.kind, trigger, *b, rb, *a, scratchB);
  }
}

void PhysicsWorld::Impl::EndContactsOf(Collider& leaving, Rigidbody* leavingBody, std::uint64_t serial, bool report) {
  struct Ending {
    Ref<Collider> other;
    Ref<Rigidbody> otherBody;
    bool leavingIsA;
    bool trigger;
    bool toldLeaving;
    bool toldOther;
    Vec3 relative;  ///< other minus leaving
  };
  std::vector<Ending> endings;
  ++pairsEnded;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.first != serial && it->first.second != serial) {
      ++it;
      continue;
    }
    Pair& p = it->second;
    const bool leavingIsA = it->first.first == serial;
    Collider* other = (leavingIsA ? p.b : p.a).Get();
    if (report && other && (p.enteredA || p.enteredB)) {
      endings.push_back({Ref<Collider>(other), Ref<Rigidbody>(BodyComponentOf(*other)), leavingIsA, p.trigger,
                         leavingIsA ? p.enteredA : p.enteredB, leavingIsA ? p.enteredB : p.enteredA,
                         leavingIsA ? p.relativeVelocity : -p.relativeVelocity});
    }
    it = pairs.erase(it);
  }
  if (endings.empty()) return;
  const Ref<Collider> leavingRef(leaving);
  const Ref<Rigidbody> leavingBodyRef(leavingBody);
  for (const Ending& e : endings) {
    Collider* other = e.other.Get();
    if (!other || !leavingRef) continue;
    Collision toLeaving;
    Collision toOther;
    FillCollision(toLeaving, *other, e.otherBody.Get(), e.relative, leaving, nullptr, e.leavingIsA);
    FillCollision(toOther, leaving, leavingBodyRef.Get(), -e.relative, *other, nullptr, !e.leavingIsA);
    // In pair order: the side that joined the world first is told first.
    if (e.leavingIsA) {
      if (e.toldLeaving) DeliverSide(EventKind::Exit, e.trigger, leaving, leavingBodyRef.Get(), *other, toLeaving);
      if (e.toldOther && e.other && leavingRef)
        DeliverSide(EventKind::Exit, e.trigger, *other, e.otherBody.Get(), leaving, toOther);
    } else {
      if (e.toldOther) DeliverSide(EventKind::Exit, e.trigger, *other, e.otherBody.Get(), leaving, toOther);
      if (e.toldLeaving && e.other && leavingRef)
        DeliverSide(EventKind::Exit, e.trigger, leaving, leavingBodyRef.Get(), *other, toLeaving);
    }
  }
}
}  // namespace rk
