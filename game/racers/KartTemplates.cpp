/*
 * Builds the player's and the opponents' kart templates from the loaded assets and hands out one
 * shared pair per asset set. BuildKart lays out what both have in common (body and collider,
 * wheels, glider, name tag anchor, effects) and wires it into a Cart. Each public builder then
 * adds its controller, copies in its tuning, binds the controller's handlers to the contact relays
 * and puts the looks on last. RaceKarts is the way in that reuses work: it returns a stored pair
 * when one exists, and otherwise builds both, tags them and marks them to survive scene loads.
 */
#include "game/racers/KartTemplates.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/TrailRenderer.h"
#include "game/app/GameAssets.h"
#include "game/presentation/KartLooks.h"
#include "game/presentation/PresentationTemplates.h"
#include "game/racers/Cart.h"
#include "game/core/CollisionEvent.h"
#include "game/core/TriggerEvent.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

namespace {

/// The kart body's collider: a sphere whose bottom is the kart's ground point.
constexpr float kBodyRadius = 0.5f;

// The parent's layer is read once, here, so a parent that needs its own layer must get it before
// its children are made.
rk::GameObject& Child(rk::Engine& engine, rk::GameObject& parent, const char* name, const rk::Vec3& at = rk::Vec3(0.0f)) {
  rk::GameObject& child = engine.CreateObject(name, &parent.transform());
  child.SetLayer(parent.layer());
  child.transform().SetLocalPosition(at);
  return child;
}

rk::MeshRenderer& Shape(rk::GameObject& object, rk::MeshPtr mesh, const rk::Color& color) {
  object.AddComponent<rk::MeshFilter>().mesh = std::move(mesh);
  return object.AddComponent<rk::MeshRenderer>(rk::Material::Lit(color));
}

// Leaves the effect silent: it neither plays on waking nor is left running, so someone has to call
// Play. Callers that want it to start by itself set playOnAwake again afterwards.
rk::ParticleSystem& Effect(rk::GameObject& object, const ParticleLook& e, bool looping) {
  rk::ParticleSystem& ps = object.AddComponent<rk::ParticleSystem>();
  ps.playOnAwake = false;
  ps.looping = looping;
  // A looping effect repeats a one-second cycle; a one-shot runs for as long as one of its
  // particles lives.
  ps.duration = looping ? 1.0f : e.lifetime;
  e.ApplyTo(ps);
  // Set after ApplyTo so that it has the last word: both components are the same, which gives
  // every particle the same lifetime.
  ps.startLifetime = rk::Vec2(e.lifetime);
  ps.Stop(true, true);
  return ps;
}

/// A one-shot effect template cloned where it happens (confetti, the ram's hit).
rk::GameObject& EffectTemplate(rk::Engine& engine, const char* name, const ParticleLook& e, const rk::Vec3& localPosition) {
  // The changes to the particle system come after Effect, which applies the look and turns
  // playOnAwake off; made earlier they could be overwritten.
  rk::GameObject& t = engine.CreateTemplate(name);
  t.transform().SetLocalPosition(localPosition);
  rk::ParticleSystem& ps = Effect(t, e, false);
  // A clone starts by itself, so whoever spawns it need not call Play.
  ps.playOnAwake = true;
  ps.shape = rk::ParticleSystem::Shape::Sphere;
  ps.gravityModifier = 0.5f;
  // The clone removes itself when it has finished, so the spawner need not keep track of it.
  ps.stopAction = rk::ParticleSystem::StopAction::Destroy;
  return t;
}

/// Confetti: a burst of paper in each authored colour (the first in the effect's own colour),
/// thrown up and drifting down.
rk::GameObject& ConfettiTemplate(rk::Engine& engine, const RacerTuning& tuning, const rk::Vec3& localPosition) {
  // The extra share is the effect's own colour. With a burst of 50 and three authored colours
  // there are four shares of 12 pieces, and the division drops the remaining two. A burst smaller
  // than the number of shares still gives each colour one piece, so the total can then exceed the
  // authored burst.
  const int shares = static_cast<int>(tuning.confettiColors.size()) + 1;
  ParticleLook share = tuning.confetti;
  share.burst = std::max(1, tuning.confetti.burst / shares);
  rk::GameObject& t = EffectTemplate(engine, "Confetti", share, localPosition);
  // Replaces the sphere that EffectTemplate sets; the papers below repeat the same cone and
  // gravity so that all colours fly alike.
  t.GetComponent<rk::ParticleSystem>()->shape = rk::ParticleSystem::Shape::Cone;
  t.GetComponent<rk::ParticleSystem>()->coneAngle = 40.0f;
  for (const rk::Vec4& colour : tuning.confettiColors) {
    ParticleLook paper = share;
    paper.color = colour;
    // Each colour is a particle system of its own under the template's root, so cloning the root
    // brings every colour along.
    rk::GameObject& child = engine.CreateObject("Paper", &t.transform());
    rk::ParticleSystem& ps = Effect(child, paper, false);
    ps.playOnAwake = true;
    ps.shape = rk::ParticleSystem::Shape::Cone;
    ps.coneAngle = 40.0f;
    ps.gravityModifier = 0.5f;
  }
  return t;
}

/// The ram's hit: additive sparks streaking out of the contact around a short bright pop.
rk::GameObject& KillBounceTemplate(rk::Engine& engine, const RacerTuning& tuning) {
  // The sparks are the root's own system, so they keep the sphere shape, the gravity and the
  // self-removal from EffectTemplate.
  rk::GameObject& t = EffectTemplate(engine, "KillBounce", tuning.killBounce, rk::Vec3(0.0f));
  rk::ParticleSystem& sparks = *t.GetComponent<rk::ParticleSystem>();
  sparks.blendMode = rk::ParticleSystem::BlendMode::Additive;
  sparks.renderMode = rk::ParticleSystem::RenderMode::Stretched;
  sparks.velocityScale = 0.05f;
  // Sparks shrink from full size to a fifth over their life, while the flash below does the
  // reverse and swells from 0.4 to full size.
  sparks.sizeOverLifetime = rk::Curve::Linear(0.0f, 1.0f, 1.0f, 0.2f);
  rk::GameObject& flash = engine.CreateObject("Flash", &t.transform());
  rk::ParticleSystem& pop = Effect(flash, tuning.killBounceFlash, false);
  pop.playOnAwake = true;
  pop.shape = rk::ParticleSystem::Shape::Sphere;
  pop.radius = 0.1f;
  pop.blendMode = rk::ParticleSystem::BlendMode::Additive;
  pop.sizeOverLifetime = rk::Curve::Linear(0.0f, 0.4f, 1.0f, 1.0f);
  return t;
}

// The trail fades by alpha alone, keeping its colour to the end, and tapers to half its width:
// 0.12 at the kart becomes 0.06 at the tail.
rk::TrailRenderer& Trail(rk::GameObject& object, const rk::Color& color, float width, float time) {
  rk::TrailRenderer& trail = object.AddComponent<rk::TrailRenderer>();
  trail.startColor = color;
  trail.endColor = rk::Color(color.r, color.g, color.b, 0.0f);
  trail.startWidth = width;
  trail.endWidth = width * 0.5f;
  trail.time = time;
  return trail;
}

/// The parts every kart has; the controller is added by the caller after the kart body.
KartTemplate BuildKart(rk::Engine& engine, const GameAssets& assets, const char* name) {
  const RacerTuning& tuning = assets.racers;
  const KartShapeValues& shape = tuning.looks;
  const KartBodyValues& values = tuning.body;
  KartTemplate k;

  rk::GameObject& root = engine.CreateTemplate(name);
  // Must come before the first Child call, since every part below takes its layer from its parent.
  root.SetLayer(engine.layers().NameToLayer("Cart"));
  rk::Rigidbody& body = root.AddComponent<rk::Rigidbody>();
  // Contacts may push the body but not turn it. The direction a kart faces is read from the
  // visuals instead, as KartSpacing does.
  body.SetFreezeRotation(true);

  rk::GameObject& bodyCollider = Child(engine, root, "Body");
  bodyCollider.AddComponent<rk::SphereCollider>(kBodyRadius, rk::Vec3(0.0f, kBodyRadius, 0.0f));
  // The relay sits on the collider's object, and the builders bind their controller's contact
  // handlers to it once that controller exists.
  k.trackRelay = bodyCollider.AddComponent<CollisionEvent>();

  // Everything seen hangs under Visuals, beside the collider and not above it, so the looks can
  // stand off the body without moving what collides. The glider, tag and effects hang on Visuals
  // directly, not on Base, so turning or moving Base alone leaves them in place.
  rk::GameObject& visuals = Child(engine, root, "Visuals");
  rk::GameObject& base = Child(engine, visuals, "Base");
  rk::GameObject& looks = Child(engine, base, "Looks");
  k.looks = looks;

  // The body, the stage parts, the pipes and the driver come with the kart looks (added on this
  // spot once the controller is on the root); the template itself brings the wheels.
  const rk::Vec3 c = shape.chassisSize;
  const char* wheelNames[] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"};
  // Even numbers are the left side and the first two are the front, which has to match the order
  // of wheelNames.
  for (int i = 0; i < 4; ++i) {
    // The wheel's centre is 0.4 of its width outside the chassis, so a tenth of the width is
    // tucked in. With a chassis 1 wide and wheels 0.25 wide, the centre is at 0.6 and the inner
    // face at 0.475, just inside the side at 0.5.
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * (c.x * 0.5f + shape.wheelWidth * 0.4f);
    const float z = (i < 2 ? 1.0f : -1.0f) * c.z * 0.35f;
    rk::GameObject& wheel = Child(engine, looks, wheelNames[i], rk::Vec3(x, shape.wheelRadius, z));
    // Lays the upright cylinder on its side, so its axis runs across the kart. Its centre is one
    // radius up, so it touches the ground point's height.
    wheel.transform().SetLocalEulerAngles(rk::Vec3(0.0f, 0.0f, 90.0f));
    Shape(wheel, rk::Primitives::Cylinder(shape.wheelRadius, shape.wheelWidth, 12), shape.wheelColor);
  }
  // The top of a chassis whose underside is level with the wheel centres; the glider and several
  // effects are placed from this height.
  const float seat = shape.wheelRadius + c.y;

  // A hang glider over the driver: two swept wings rising from a thin spar, open in the middle
  // so the kart and its tag stay in sight from the chase camera behind.
  rk::GameObject& glider = Child(engine, visuals, "Glider", rk::Vec3(0.0f, seat + 1.1f, 0.0f));
  const float half = shape.gliderSpan * 0.5f;
  Shape(Child(engine, glider, "Spar", rk::Vec3(0.0f)), rk::Primitives::Box(rk::Vec3(shape.gliderSpan, 0.06f, 0.12f)),
        shape.gliderColor);
  for (const float side : {-1.0f, 1.0f}) {
    const float inner = half * 0.22f;  // the gap above the driver
    const float length = half - inner;
    // For a span of 4, half is 2, inner 0.44 and length 1.56, so the centre lies at 1.22 and the
    // untilted wing reaches from 0.44 to 2. The lift of 0.2 of the half length nearly matches the
    // sine of the 11 degree tilt, which keeps the inner end about level with the spar.
    rk::GameObject& wing = Child(engine, glider, side < 0.0f ? "WingLeft" : "WingRight",
                                 rk::Vec3(side * (inner + length * 0.5f), length * 0.5f * 0.2f, -0.25f));
    wing.transform().SetLocalEulerAngles(rk::Vec3(0.0f, side * -14.0f, side * 11.0f));  // sweep back, dihedral up
    Shape(wing, rk::Primitives::Box(rk::Vec3(length, 0.05f, 0.95f)), shape.gliderColor);
    // Placed in the wing's own space, so it tilts with the wing. Half its height of 0.36 is 0.18,
    // so it stands on the wing's middle plane at the outer end.
    rk::GameObject& tipFin = Child(engine, wing, "Fin", rk::Vec3(side * length * 0.5f, 0.18f, -0.2f));
    Shape(tipFin, rk::Primitives::Box(rk::Vec3(0.05f, 0.36f, 0.5f)), shape.gliderColor);
  }
  std::vector<rk::Ref<rk::TrailRenderer>> gliderTrails;
  // Here side is a fraction of the whole span, unlike the plus or minus one of the wing loop, so
  // the tips come out at half the span.
  for (const float side : {-0.5f, 0.5f}) {
    rk::GameObject& tip = Child(engine, glider, side < 0.0f ? "TipLeft" : "TipRight", rk::Vec3(side * shape.gliderSpan, 0.0f, -0.5f));
    rk::TrailRenderer& trail = Trail(tip, rk::Color(1.0f), 0.12f, 0.6f);
    // The trails have their own switch besides the glider object's active state; both must be on
    // for them to show.
    trail.SetEnabled(false);
    gliderTrails.emplace_back(trail);
  }
  glider.SetActive(false);

  rk::GameObject& tag = Child(engine, visuals, "NameTagAnchor", rk::Vec3(0.0f, shape.tagHeight, 0.0f));
  k.nameTagAnchor = tag;

  Cart& cart = root.AddComponent<Cart>();
  cart.rigidbody = body;
  cart.cartVisuals = visuals;
  cart.cartBase = base;
  cart.glider = glider;
  cart.gliderTrails = std::move(gliderTrails);
  cart.bodyTuning = assets.kartBody;
  // Assigns only the CartBodyValues part of the cart, so the references set above stay as they
  // are.
  static_cast<CartBodyValues&>(cart) = values.cart;

  rk::GameObject& effects = Child(engine, visuals, "Effects");
  const float rear = -c.z * 0.5f;
  // The last argument decides who ends an effect: a looping one, such as the landing smoke, runs
  // until it is stopped, as LandingRoutine does, while a one-shot, such as the boost flames, ends
  // by itself.
  cart.speedTrailsVFX = Effect(Child(engine, effects, "SpeedTrails", rk::Vec3(0.0f, seat, rear)), tuning.speedTrails, true);
  cart.speedUpVFX = Effect(Child(engine, effects, "SpeedUp", rk::Vec3(0.0f, seat, 0.0f)), tuning.speedUp, false);
  // The sides are fractions of the chassis width: flames sit at 0.3 of it, smoke and splashes at
  // 0.6 and skid marks at 0.48 from the middle.
  for (const float side : {-0.3f, 0.3f}) {
    rk::GameObject& flame = Child(engine, effects, "BoostFlame", rk::Vec3(side * c.x, shape.wheelRadius + c.y * 0.5f, rear));
    // A half turn about the upright axis points the flame's forward out of the back of the kart.
    flame.transform().SetLocalEulerAngles(rk::Vec3(0.0f, 180.0f, 0.0f));
    cart.speedBoostVFX.emplace_back(Effect(flame, tuning.speedBoost, false));
    rk::GameObject& smoke = Child(engine, effects, "LandingSmoke", rk::Vec3(side * c.x * 2.0f, 0.1f, rear));
    cart.smokeVFX.emplace_back(Effect(smoke, tuning.smoke, true));
    rk::GameObject& fever = Child(engine, effects, "FeverFlame", rk::Vec3(side * c.x, seat, rear));
    fever.transform().SetLocalEulerAngles(rk::Vec3(0.0f, 180.0f, 0.0f));
    cart.feverVFX.emplace_back(Effect(fever, tuning.fever, true));
    rk::GameObject& splash = Child(engine, effects, "WaterSplash", rk::Vec3(side * c.x * 2.0f, 0.1f, 0.0f));
    // Turns the splash's forward axis straight up.
    splash.transform().SetLocalEulerAngles(rk::Vec3(-90.0f, 0.0f, 0.0f));
    cart.waterSplashVFX.emplace_back(Effect(splash, tuning.waterSplash, false));
    // Raised slightly so the mark does not lie in the same plane as a flat road.
    rk::GameObject& skid = Child(engine, effects, "SkidMark", rk::Vec3(side * c.x * 1.6f, 0.02f, rear));
    cart.skidMarks.emplace_back(Trail(skid, rk::Color(0.05f, 0.05f, 0.05f, 0.5f), shape.wheelWidth, 0.8f));
  }
  cart.upgradeVFX = Effect(Child(engine, effects, "Upgrade", rk::Vec3(0.0f, seat, 0.0f)), tuning.upgrade, false);
  // Just ahead of the nose, which is at half the chassis length. The four kinds share one look but
  // have separate systems, so one can play while another is still flying.
  rk::GameObject& debris = Child(engine, effects, "Debris", rk::Vec3(0.0f, seat, c.z * 0.6f));
  cart.crateDestructionVFX = Effect(Child(engine, debris, "Crate"), tuning.debris, false);
  cart.barrierDestructionVFX = Effect(Child(engine, debris, "Barrier"), tuning.debris, false);
  cart.barrelDestructionVFX = Effect(Child(engine, debris, "Barrel"), tuning.debris, false);
  cart.coneDestructionVFX = Effect(Child(engine, debris, "Cone"), tuning.debris, false);

  k.root = root;
  return k;
}

}  // namespace

KartTemplate BuildPlayerKartTemplate(rk::Engine& engine, const GameAssets& assets) {
  const RacerTuning& tuning = assets.racers;
  const PlayerValues& v = tuning.player;
  // This is a setting of the engine's input, not of the kart, so building the template changes it
  // for the whole engine.
  engine.input().SetVirtualFinger(tuning.virtualFinger);
  KartTemplate k = BuildKart(engine, assets, "PlayerKart");
  rk::GameObject& root = *k.root;
  Cart& cart = *root.GetComponent<Cart>();
  // Comes after BuildKart, which has already copied the shared body values, so the player's
  // acceleration wins. All three start out equal.
  cart.acceleration = cart.initialAcceleration = cart.baseAcceleration = v.acceleration;

  rk::GameObject& audio = Child(engine, root, "Audio");
  rk::AudioSource& engineSound = audio.AddComponent<rk::AudioSource>();
  tuning.engineLoop.Configure(engineSound);
  // Set after Configure, so the sound loops whatever its settings say.
  engineSound.loop = true;
  rk::AudioSource& thrusters = audio.AddComponent<rk::AudioSource>();
  tuning.thrusterLoop.Configure(thrusters);
  thrusters.loop = true;

  // The Cart is already on the root, where CartController::Awake looks for it.
  PlayerCartController& p = root.AddComponent<PlayerCartController>();
  p.difficulty = assets.difficulty;
  static_cast<FinishJumpTuning&>(p) = tuning.body.jump;
  static_cast<PlayerDrivingValues&>(p) = v.driving;
  p.t = Child(engine, root, "TrackFrame");
  p.engineAudioSource = engineSound;
  p.engineThrusterAudioSource = thrusters;
  p.confetti = ConfettiTemplate(engine, tuning, rk::Vec3(0.0f, tuning.looks.tagHeight, 0.0f));
  p.killBounceVFX = KillBounceTemplate(engine, tuning);
  p.bumpVFX = EffectTemplate(engine, "Bump", tuning.bump, rk::Vec3(0.0f));
  p.wreckVFX = EffectTemplate(engine, "Wreck", tuning.wreck, rk::Vec3(0.0f, tuning.looks.tagHeight * 0.5f, 0.0f));

  // Both handlers hear every contact of the body. The landing handler acts only on landing and
  // out-of-bounds tags and ignores the rest.
  k.trackRelay->onCollisionEnter.Bind(p, &CartController::OnLandingCollisionEnter);
  k.trackRelay->onCollisionEnter.Bind(p, &PlayerCartController::OnTrackCollisionEnter);
  // The contacts of the body with opponents are heard here; the rams bind to it.
  k.opponentRelay = k.trackRelay->gameObject().AddComponent<CollisionEvent>();
  k.opponentRelay->onCollisionEnter.Bind(p, &PlayerCartController::OnOpponentCollision);
  AddKartLooks(root, true, assets.kartLooks, nullptr, &k.looks->transform());
  return k;
}

// Only the proximity relay is added here and only the opponent relay in the player's template, so
// code that takes either KartTemplate must not count on both being set.
KartTemplate BuildOpponentKartTemplate(rk::Engine& engine, const GameAssets& assets) {
  const RacerTuning& tuning = assets.racers;
  const OpponentValues& v = tuning.opponent;
  KartTemplate k = BuildKart(engine, assets, "OpponentKart");
  rk::GameObject& root = *k.root;

  rk::GameObject& proximity = Child(engine, root, "Proximity");
  // Replaces the kart layer that Child has just copied from the root.
  proximity.SetLayer(engine.layers().NameToLayer("Proximity"));
  // Raised by half its height so that it stands on the ground point: a box 2 high spans 0 to 2. As
  // a trigger it senses without pushing, and ParkOutOfTheWay turns it off when the kart is done.
  proximity.AddComponent<rk::BoxCollider>(v.proximitySize, rk::Vec3(0.0f, v.proximitySize.y * 0.5f, 0.0f)).SetTrigger(true);
  k.proximityRelay = proximity.AddComponent<TriggerEvent>();

  OpponentCartController& o = root.AddComponent<OpponentCartController>();
  static_cast<FinishJumpTuning&>(o) = tuning.body.jump;
  static_cast<OpponentDrivingValues&>(o) = v.driving;
  o.difficulty = assets.difficulty;

  k.trackRelay->onCollisionEnter.Bind(o, &CartController::OnLandingCollisionEnter);
  k.proximityRelay->onTriggerEnter.Bind(o, &OpponentCartController::OnPlayerTriggerEnter);
  k.proximityRelay->onTriggerExit.Bind(o, &OpponentCartController::OnPlayerTriggerExit);
  AddKartLooks(root, false, assets.kartLooks, nullptr, &k.looks->transform());
  return k;
}

namespace {

/// Keeps the race's kart templates for the life of the process, so a scene load reuses them.
class KartTemplateStore : public rk::Component {
  RK_COMPONENT(KartTemplateStore)
 public:
  const GameAssets* assets = nullptr;  ///< not owning: the assets outlive the engine's scenes
  RaceKartTemplates karts;
  void Visit(rk::FieldVisitor& v) override { v("karts", karts); }
};

}  // namespace

// Stores are matched by the address of the assets, so another GameAssets object gets its own pair
// even if its values are equal. A store that has lost either root is passed over and a new pair is
// built. The reference returned points into the store component and is good only while that lives.
const RaceKartTemplates& RaceKarts(rk::Engine& engine, const GameAssets& assets) {
  for (KartTemplateStore* store : engine.FindObjectsOfType<KartTemplateStore>())
    if (store->assets == &assets && store->karts.player.root && store->karts.opponent.root) return store->karts;
  rk::GameObject& holder = engine.CreateObject("KartTemplates");
  engine.KeepAcrossLoads(holder);
  KartTemplateStore& store = holder.AddComponent<KartTemplateStore>();
  store.assets = &assets;
  store.karts.player = BuildPlayerKartTemplate(engine, assets);
  store.karts.opponent = BuildOpponentKartTemplate(engine, assets);
  // The tags go onto the templates, after their anchors exist, so they are added once and not for
  // each kart spawned.
  AddNameTag(engine, store.karts.player, true, assets.presentation);
  AddNameTag(engine, store.karts.opponent, false, assets.presentation);
  // The templates are not children of the holder, so each root has to be kept by itself.
  engine.KeepAcrossLoads(*store.karts.player.root);
  engine.KeepAcrossLoads(*store.karts.opponent.root);
  return store.karts;
}

}  // namespace game
