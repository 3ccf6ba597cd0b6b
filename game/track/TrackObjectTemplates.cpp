/*
 * Builds the game objects that the track is populated from, following the records of a
 * TrackObjectCatalogue. Item templates are made first, because item boxes hold references to them;
 * then each track-object template gets its look, trigger and behaviour components, and the kinds
 * are gathered into the data the controller reads. The result is kept in a store object that
 * survives scene loads, so a later call with the same catalogue reuses it. SetUpTrackPopulation is
 * the step that hands the set and the population values to a controller.
 */
#include "game/track/TrackObjectTemplates.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/ui/Sprite.h"
#include "game/racers/Cart.h"
#include "game/core/PartPalette.h"
#include "game/core/TriggerEvent.h"
#include "game/track/objects/BoostPad.h"
#include "game/track/objects/Coin.h"
#include "game/track/objects/Fan.h"
#include "game/track/objects/Item.h"
#include "game/track/objects/ItemPickup.h"
#include "game/track/ObjectGroupScriptable.h"
#include "game/track/objects/RacingUtilitySlow.h"
#include "game/track/RacingUtility.h"
#include "game/track/RacingUtilityController.h"

namespace game {

namespace {

/// The child object of `object` that holds the parts of a group, made on first use.
rk::GameObject& GroupObject(rk::Engine& engine, rk::GameObject& object, const std::string& group) {
  // The name is the only link between a group and its object. Parts, fans, coins and item boxes
  // that use the same name therefore meet at the same child.
  for (rk::Transform* c : object.transform().children())
    if (c->gameObject().name == group) return c->gameObject();
  return engine.CreateTemplate(group, &object.transform());
}

rk::GameObject& AddPart(rk::Engine& engine, PartPalette& palette, rk::Transform& parent, const TrackObjectPart& p) {
  // A part has a mesh and a renderer but no collider; contact with karts comes from the one
  // trigger that Dress puts on the object.
  rk::GameObject& part = engine.CreateTemplate("Part", &parent);
  part.transform().SetLocalPosition(p.position);
  part.transform().SetLocalRotation(rk::Euler(p.rotation));
  part.transform().SetLocalScale(p.scale);
  part.AddComponent<rk::MeshFilter>().mesh = palette.Mesh(p.shape);
  part.AddComponent<rk::MeshRenderer>(palette.Lit(p.color, p.emission));
  return part;
}

/// Puts the parts on `object`, each group under its own child.
void AddParts(rk::Engine& engine, PartPalette& palette, rk::GameObject& object, const std::vector<TrackObjectPart>& parts) {
  for (const TrackObjectPart& p : parts) {
    // A grouped part is placed relative to its group's object, so turning or hiding that object
    // takes the part with it.
    rk::Transform& parent = p.group.empty() ? object.transform() : GroupObject(engine, object, p.group).transform();
    (void)AddPart(engine, palette, parent, p);
  }
}

/// A particle effect on its own child of `object`.
rk::ParticleSystem& AddEffect(rk::Engine& engine, rk::GameObject& object, const char* name, const TrackObjectEffect& e) {
  rk::GameObject& holder = engine.CreateTemplate(name, &object.transform());
  holder.transform().SetLocalPosition(e.position);
  rk::ParticleSystem& ps = holder.AddComponent<rk::ParticleSystem>();
  // A looping effect starts by itself, while a one-shot waits until some component plays it.
  ps.playOnAwake = e.looping;
  ps.looping = e.looping;
  // A one-shot emits over one particle lifetime; a looping effect uses a cycle of 1 instead.
  ps.duration = e.looping ? 1.0f : e.lifetime;
  // Applied before the lines below so that the lifetime spread and the sphere shape set there have
  // the last word.
  e.ApplyTo(ps);
  // Spreads lifetimes so particles do not vanish together: a lifetime of 2 gives values from 1.4
  // to 2.
  ps.startLifetime = rk::Vec2(e.lifetime * 0.7f, e.lifetime);
  ps.shape = rk::ParticleSystem::Shape::Sphere;
  return ps;
}

/// Puts one template's look and trigger on `object`.
void Dress(rk::Engine& engine, PartPalette& palette, rk::GameObject& object, const TrackObjectTemplateData& data) {
  // Must run before AddBehaviour on the same object. Behaviours look their part groups up by name,
  // and a group not yet built would be created empty.
  AddParts(engine, palette, object, data.parts);
  // Without a trigger the object is only something to look at; the data rules demand one for
  // behaviours that a kart sets off.
  if (!data.trigger) return;
  const TrackObjectTrigger& t = *data.trigger;
  // Marked as a trigger so that karts pass through and are reported rather than being stopped by
  // it.
  if (t.shape == TrackObjectTrigger::Shape::Box) object.AddComponent<rk::BoxCollider>(t.size, t.center).SetTrigger(true);
  else object.AddComponent<rk::SphereCollider>(t.radius, t.center).SetTrigger(true);
}

/// The item templates item boxes hand out, by name.
using ItemTemplates = std::map<std::string, ItemInstace>;

ItemTemplates BuildItems(rk::Engine& engine, PartPalette& palette, const TrackObjectCatalogue& catalogue) {
  ItemTemplates built;
  for (const TrackItemData& d : catalogue.items) {
    rk::GameObject& root = engine.CreateTemplate(d.name);
    // Item boxes refer to these objects for as long as the templates live, so they must survive
    // scene loads as well.
    engine.KeepAcrossLoads(root);
    if (d.kind == TrackItemData::Kind::Speed) {
      ItemSpeed& speed = root.AddComponent<ItemSpeed>();
      speed.speedBoostStrength = d.speedBoostStrength;
      speed.speedBoostDuration = d.speedBoostDuration;
    } else {
      // The visible parts get their own child, separate from the trail and impact effects, so
      // RocketImpact can deal with the body alone.
      rk::GameObject& body = engine.CreateTemplate("Body", &root.transform());
      AddParts(engine, palette, body, d.parts);
      ItemRocket& rocket = root.AddComponent<ItemRocket>();
      rocket.travelSpeed = d.travelSpeed;
      rocket.pathOffset = rk::Vec3(0.0f, d.pathOffsetY, 0.0f);
      rocket.targetLockOnDistance = d.targetLockOnDistance;
      rocket.lifetimeWithoutTarget = d.lifetimeWithoutTarget;
      // Sits next to the rocket on the root and holds what the explosion needs: the body, the
      // trail and the impact effect.
      RocketImpact& impact = root.AddComponent<RocketImpact>();
      impact.body = body;
      impact.trail = AddEffect(engine, root, "Trail", d.trail);
      impact.impactVFX = AddEffect(engine, root, "Impact", d.impact);
      // Equal to the longest life of an impact particle, which gives the burst time to play out.
      impact.removeDelay = d.impact.lifetime;
      // The rocket knows nothing of its effects; hitting a target reaches RocketImpact only
      // through this binding.
      rocket.OnTargetHit.Bind(impact, &RocketImpact::Explode);
    }
    rk::SpritePtr icon = d.iconSprite;
    if (!icon) {  // a catalogue parsed without its folder: a blank picture under the item's name
      auto blank = std::make_shared<rk::Sprite>();
      blank->name = d.name;
      icon = std::move(blank);
    }
    // Keyed by the item's name, which the catalogue keeps unique; a repeated name would replace
    // the earlier entry.
    built[d.name] = ItemInstace{root, std::move(icon)};
  }
  return built;
}

/// The components that make a template act on the karts that drive into it.
void AddBehaviour(rk::Engine& engine, rk::GameObject& object, const TrackObjectBehaviour& b, const ItemTemplates& items) {
  // The parts of a behaviour are independent and may be combined, so each is tested on its own. An
  // obstacle, for example, comes with a slowing pad as well.
  if (b.pad) {
    BoostPad& pad = object.AddComponent<BoostPad>();
    pad.isSlow = b.pad->isSlow;
    pad.boostStrength = b.pad->boostStrength;
    pad.boostDuration = b.pad->boostDuration;
  }
  if (b.obstacle) {
    RacingUtilitySlow& slow = object.AddComponent<RacingUtilitySlow>();
    // The stored value is an index into the list of slow-type names, kept in the order of this
    // enum.
    slow.type = static_cast<RacingUtilitySlowType>(b.obstacle->type);
    slow.isDestructable = b.obstacle->isDestructable;
    slow.utilityInstances = b.obstacle->utilityInstances;
  }
  if (b.puddle) object.AddComponent<Puddle>();
  if (b.fan) {
    Fan& fan = object.AddComponent<Fan>();
    fan.spinSpeed = b.fan->spinSpeed;
    // Finds the group that Dress has already filled, so only those parts spin and the trigger on
    // `object` stays still.
    fan.spinTarget = GroupObject(engine, object, b.fan->spinGroup);
  }
  if (b.coinSpinSpeed) {
    Coin& coin = object.AddComponent<Coin>();
    coin.spinSpeed = *b.coinSpinSpeed;
    coin.spinTarget = GroupObject(engine, object, b.coinSpinGroup);
  }
  // The amount stands for the whole collectible group: both effects are read together with it, so
  // they can be dereferenced below.
  if (b.collectibleCoinAmount) {
    Collectible& coin = object.AddComponent<Collectible>();
    coin.coinAmount = *b.collectibleCoinAmount;
    coin.idleVFX = AddEffect(engine, object, "Sparkle", *b.collectibleIdle);
    coin.triggerVFX = AddEffect(engine, object, "Burst", *b.collectibleTrigger);
    // The collectible is added first because the event binds to that very component. TriggerEvent
    // passes the contact on to it.
    object.AddComponent<TriggerEvent>().onTriggerEnter.Bind(coin, &Collectible::OnCollectibleTriggered);
    FlyingCoinVisibility& visibility = object.AddComponent<FlyingCoinVisibility>();
    visibility.hideDistance = b.collectibleHideNearCamera;
    visibility.shrinkDistance = b.collectibleShrinkNearCamera;
  }
  if (b.itemBox) {
    ItemPickup& box = object.AddComponent<ItemPickup>();
    // at() throws on an unknown name instead of adding an empty item; the catalogue has already
    // made sure that the names exist.
    for (const std::string& name : b.itemBox->items) box.items.push_back(items.at(name));
    // The box's renderer is the group's first part; the rest of the group hangs under a child
    // of it that undoes its placement, so hiding the renderer and that child hides the box.
    rk::GameObject& group = GroupObject(engine, object, b.itemBox->boxGroup);
    // A copy of the list, because moving parts under another parent further down changes the
    // group's own children.
    std::vector<rk::Transform*> parts = group.transform().children();
    // The group needs at least one part here, and the order of parts in the data decides which one
    // becomes the head.
    rk::Transform& head = *parts.front();
    rk::GameObject& rest = engine.CreateTemplate("Visual", &head);
    const rk::Vec3 s = head.localScale();
    // For an unrotated head with scale (2, 4, 1) at (0, 1, 0), the inverse is (0.5, 0.25, 1) and
    // the position becomes (0, -0.25, 0). A point under "Visual" then lands where it would have
    // been directly under the group. The head's scale must not be zero on an axis.
    const rk::Vec3 inv(1.0f / s.x, 1.0f / s.y, 1.0f / s.z);
    rest.transform().SetLocalScale(inv);
    rest.transform().SetLocalPosition(-head.localPosition() * inv);
    // Starts at 1 because part 0 is the head, which is itself the parent of `rest`.
    for (std::size_t i = 1; i < parts.size(); ++i) parts[i]->SetParent(&rest.transform(), true);
    box.meshRenderer = head.gameObject().GetComponent<rk::MeshRenderer>();
    box.defaultParticles = AddEffect(engine, object, "Shimmer", b.itemBox->idle);
    box.pickupParticles = AddEffect(engine, object, "Pickup", b.itemBox->pickup);
  }
}

rk::GameObject& BuildTemplate(rk::Engine& engine, PartPalette& palette, const TrackObjectCatalogue& catalogue,
                              const TrackObjectTemplateData& data, const ItemTemplates& items) {
  // Has no parent, unlike the pieces below, and becomes the object that other code refers to by
  // the template's name.
  rk::GameObject& root = engine.CreateTemplate(data.name);
  // Children come first: grounding each child moves the pieces that make up the group.
  for (const TrackObjectChild& c : data.children) {
    // Dereferenced without a test, since reading the catalogue refuses a child whose template does
    // not exist.
    const TrackObjectTemplateData& piece = *catalogue.Find(c.of);
    rk::GameObject& child = engine.CreateTemplate(piece.name, &root.transform());
    child.transform().SetLocalPosition(c.position);
    child.transform().SetLocalRotation(rk::Euler(c.rotation));
    // A piece contributes its look, trigger and behaviour. Its own placement is not used, as the
    // position and rotation come from the child record.
    Dress(engine, palette, child, piece);
    AddBehaviour(engine, child, piece.behaviour, items);
  }
  Dress(engine, palette, root, data);
  AddBehaviour(engine, root, data.behaviour, items);
  // Only a template with placement settings gets a RacingUtility; the others are left without one.
  if (data.placement) {
    const TrackObjectPlacement& p = *data.placement;
    RacingUtility& u = root.AddComponent<RacingUtility>();
    u.defaultOffset = p.defaultOffset;
    u.horizontalOffset = p.horizontalOffset;
    u.verticalOffset = p.verticalOffset;
    u.randomizeRotation = p.randomizeRotation;
    u.raycastGrounding = p.raycastGrounding;
    u.positioning = p.positioning;
    u.childGrounding = p.childGrounding;
    u.flipX = p.flipX;
  }
  return root;
}

TrackObjectSet BuildNow(rk::Engine& engine, const TrackObjectCatalogue& catalogue) {
  PartPalette palette({.cylinderSegments = 18, .coneSegments = 12});
  // Built before the templates, since an item box copies its entries from this map while it is
  // being put together.
  const ItemTemplates items = BuildItems(engine, palette, catalogue);
  std::map<std::string, rk::Ref<rk::GameObject>> built;
  for (const TrackObjectTemplateData& t : catalogue.templates) {
    rk::GameObject& root = BuildTemplate(engine, palette, catalogue, t, items);
    engine.KeepAcrossLoads(root);
    // Collected by name so that kinds, previews and the population can refer to the finished
    // objects below.
    built[t.name] = root;
  }
  auto datas = std::make_shared<ObjectUtilityDatas>();
  // Keeps the order of the catalogue, which is the order in which the population visits the kinds.
  for (const TrackObjectKindData& k : catalogue.kinds) {
    auto group = std::make_shared<ObjectGroupScriptable>();
    // Kinds share the built objects rather than getting their own, so a template named by two
    // kinds is the same object in both.
    for (const std::string& name : k.templates) group->templates.push_back(built.at(name));
    ObjectData d;
    d.name = k.name;
    d.objectLinked = k.kind;
    d.objectGroup = std::move(group);
    d.UnlockLevel = k.unlockLevel;
    d.utilityDistribution = k.utilityDistribution;
    d.customInstantiate = k.customInstantiate;
    d.forceActive = k.forceActive;
    d.describe = k.describe;
    // The preview is a known name even when the file leaves it out, because reading the catalogue
    // fills in the first template.
    d.templatePreview = built.at(k.preview);
    d.scalePreview = k.scalePreview;
    d.offsetPreview = k.offsetPreview;
    d.useUnlockPopup = k.useUnlockPopup;
    datas->objectDatas.push_back(std::move(d));
  }
  // The full name map goes along with the set, so callers can also reach templates that are
  // neither the jump pad nor the collectible.
  return {std::move(datas), built.at(catalogue.population.jumpPad), built.at(catalogue.population.collectible), built};
}

/// Keeps the templates of one catalogue on an object that survives scene loads.
class TrackObjectTemplateStore : public rk::Component {
  RK_COMPONENT(TrackObjectTemplateStore)
 public:
  const TrackObjectCatalogue* catalogue = nullptr;  ///< not owning: the catalogue outlives the scenes
  // Counts as usable only while its jumpPad is still set, which is tested before it is handed out
  // again.
  TrackObjectSet set;
  void Visit(rk::FieldVisitor& v) override { v("set", set); }
};

}  // namespace

TrackObjectSet BuildTrackObjectTemplates(rk::Engine& engine, const TrackObjectCatalogue& catalogue) {
  // Catalogues are told apart by address, not by content. A second catalogue gets its own
  // templates, while changes made to the same one after the first build are not picked up.
  for (TrackObjectTemplateStore* store : engine.FindObjectsOfType<TrackObjectTemplateStore>())
    if (store->catalogue == &catalogue && store->set.jumpPad) return store->set;
  TrackObjectSet set = BuildNow(engine, catalogue);
  rk::GameObject& holder = engine.CreateObject("TrackObjectTemplates");
  // The store has to live as long as the templates it lists, or the next scene would find no store
  // and build them again.
  engine.KeepAcrossLoads(holder);
  TrackObjectTemplateStore& store = holder.AddComponent<TrackObjectTemplateStore>();
  store.catalogue = &catalogue;
  store.set = set;
  return set;
}

void SetUpTrackPopulation(rk::Engine& engine, RacingUtilityController& controller, const TrackObjectCatalogue& catalogue) {
  // Cheap after the first call for a catalogue, so it can run for each scene's controller.
  const TrackObjectSet set = BuildTrackObjectTemplates(engine, catalogue);
  const TrackPopulationData& p = catalogue.population;
  controller.objectUtilityDatas = set.objectUtilityDatas;
  // The cast to a reference assigns only the base part of the controller and leaves its other
  // members alone. The controller gets its own copy, so changing jumpPadCount there, for instance,
  // does not alter the catalogue.
  static_cast<TrackPopulationValues&>(controller) = p.values;
  controller.collectible = set.collectible;
  controller.jumpPad = set.jumpPad;
}

}  // namespace game
