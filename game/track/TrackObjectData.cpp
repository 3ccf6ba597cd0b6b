#include "game/track/TrackObjectData.h"

#include <cmath>
#include <set>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"

namespace game {

namespace {

using ObjectEnum = GameConstant::UtilityObject::ObjectEnum;
constexpr float kBig = 10000.0f;

rk::Vec3 FiniteVec3(const rk::DataNode& n, const std::string& key, const rk::Vec3& fallback) {
  if (!n.Has(key)) return fallback;
  const rk::Vec3 v = n.Vec3Field(key);
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(v[i]) <= kBig)) n.Child(key).Fail("[x, y, z] with each within -10000..10000");
  return v;
}

ObjectEnum KindOf(const rk::DataNode& n) {
  const std::string s = n.String("kind");
  for (ObjectEnum e : {ObjectEnum::Boosts, ObjectEnum::Slows, ObjectEnum::Items, ObjectEnum::Coins, ObjectEnum::Mix})
    if (s == ObjectEnumName(e)) return e;
  n.Child("kind").Fail("one of Boosts, Slows, Items, Coins, Mix");
}

TrackObjectPart ParsePart(const rk::DataNode& n) {
  TrackObjectPart p;
  using enum PrimitiveShape;
  p.shape = ShapeField(n, {Box, Sphere, Cylinder, Cone, Torus, Capsule});
  p.position = FiniteVec3(n, "position", rk::Vec3(0.0f));
  p.rotation = FiniteVec3(n, "rotation", rk::Vec3(0.0f));
  p.scale = FiniteVec3(n, "scale", rk::Vec3(1.0f));
  p.color = n.Color("color");
  p.emission = n.Has("emission") ? n.Float("emission", 0.0f, 4.0f) : 0.0f;
  p.group = n.StringOr("group", "");
  if (p.group.size() > 48) n.Child("group").Fail("a group name of at most 48 characters");
  return p;
}

TrackObjectTrigger ParseTrigger(const rk::DataNode& n) {
  TrackObjectTrigger t;
  const std::string shape = n.String("shape");
  t.center = FiniteVec3(n, "center", rk::Vec3(0.0f));
  if (shape == "box") {
    t.shape = TrackObjectTrigger::Shape::Box;
    t.size = FiniteVec3(n, "size", rk::Vec3(1.0f));
    if (t.size.x <= 0.0f || t.size.y <= 0.0f || t.size.z <= 0.0f) n.Child("size").Fail("a size above 0 on every axis");
  } else if (shape == "sphere") {
    t.shape = TrackObjectTrigger::Shape::Sphere;
    t.radius = n.Float("radius", 0.01f, 100.0f);
  } else {
    n.Child("shape").Fail("box or sphere");
  }
  return t;
}

TrackObjectPlacement ParsePlacement(const rk::DataNode& n) {
  TrackObjectPlacement p;
  p.defaultOffset = FiniteVec3(n, "defaultOffset", rk::Vec3(0.0f));
  p.horizontalOffset = n.RangeOr("horizontalOffset", rk::Vec2(0.0f), -100.0f, 100.0f);
  p.verticalOffset = n.RangeOr("verticalOffset", rk::Vec2(0.0f), -100.0f, 100.0f);
  p.randomizeRotation = n.BoolOr("randomizeRotation", false);
  p.raycastGrounding = n.BoolOr("raycastGrounding", false);
  p.positioning = n.BoolOr("positioning", true);
  p.childGrounding = n.BoolOr("childGrounding", false);
  p.flipX = n.BoolOr("flipX", false);
  return p;
}

float FloatOr(const rk::DataNode& n, const std::string& key, float fallback, float min, float max) {
  return n.Has(key) ? n.Float(key, min, max) : fallback;
}

TrackObjectEffect ParseEffect(const rk::DataNode& n) {
  TrackObjectEffect e;
  e.position = FiniteVec3(n, "position", rk::Vec3(0.0f));
  e.color = n.Color("color");
  e.rate = FloatOr(n, "rate", 0.0f, 0.0f, 1000.0f);
  e.lifetime = n.Float("lifetime", 0.01f, 60.0f);
  e.speed = FloatOr(n, "speed", 0.0f, 0.0f, 1000.0f);
  e.size = n.Float("size", 0.001f, 100.0f);
  e.burst = n.Has("burst") ? n.Int("burst", 0, 1000) : 0;
  e.looping = n.BoolOr("looping", false);
  return e;
}

constexpr const char* kSlowTypes[] = {"Puddle", "Crate", "Barrier", "Barrel", "Cone"};

TrackObjectBehaviour ParseBehaviour(const rk::DataNode& n) {
  TrackObjectBehaviour b;
  if (n.Has("pad")) {
    const rk::DataNode p = n.Child("pad");
    TrackObjectBehaviour::Pad pad;
    pad.isSlow = p.BoolOr("isSlow", false);
    pad.boostStrength = FloatOr(p, "boostStrength", 0.0f, -10.0f, 10.0f);
    pad.boostDuration = FloatOr(p, "boostDuration", 1.0f, 0.0f, 30.0f);
    b.pad = pad;
  }
  if (n.Has("obstacle")) {
    const rk::DataNode o = n.Child("obstacle");
    TrackObjectBehaviour::Obstacle obstacle;
    const std::string type = o.String("type");
    obstacle.type = -1;
    for (int i = 0; i < 5; ++i)
      if (type == kSlowTypes[i]) obstacle.type = i;
    if (obstacle.type < 0) o.Child("type").Fail("one of Puddle, Crate, Barrier, Barrel, Cone");
    obstacle.isDestructable = o.BoolOr("isDestructable", true);
    obstacle.utilityInstances = o.Has("utilityInstances") ? o.Int("utilityInstances", 1, 20) : 1;
    b.obstacle = obstacle;
  }
  b.puddle = n.BoolOr("puddle", false);
  if (n.Has("fan")) {
    const rk::DataNode f = n.Child("fan");
    b.fan = TrackObjectBehaviour::Fan{f.Float("spinSpeed", -5000.0f, 5000.0f), f.String("spinGroup")};
  }
  if (n.Has("coin")) {
    const rk::DataNode c = n.Child("coin");
    b.coinSpinSpeed = c.Float("spinSpeed", -5000.0f, 5000.0f);
    b.coinSpinGroup = c.String("spinGroup");
  }
  if (n.Has("collectible")) {
    const rk::DataNode c = n.Child("collectible");
    b.collectibleCoinAmount = c.Int("coinAmount", 0, 10000);
    b.collectibleIdle = ParseEffect(c.Child("idle"));
    b.collectibleTrigger = ParseEffect(c.Child("trigger"));
    if (c.Has("hideNearCamera")) b.collectibleHideNearCamera = c.Float("hideNearCamera", 0.0f, 1000.0f);
    if (c.Has("shrinkNearCamera")) b.collectibleShrinkNearCamera = c.Float("shrinkNearCamera", 0.0f, 1000.0f);
  }
  if (n.Has("itemBox")) {
    const rk::DataNode i = n.Child("itemBox");
    TrackObjectBehaviour::ItemBox box;
    for (const rk::DataNode& item : i.Array("items", 1)) box.items.push_back(item.AsString());
    box.boxGroup = i.String("boxGroup");
    box.pickup = ParseEffect(i.Child("pickup"));
    box.idle = ParseEffect(i.Child("idle"));
    b.itemBox = box;
  }
  return b;
}

TrackItemData ParseItem(const rk::DataNode& n) {
  TrackItemData d;
  d.name = n.String("name");
  if (d.name.empty() || d.name.size() > 48) n.Child("name").Fail("a name of 1 to 48 characters");
  d.icon = n.String("icon");
  if (const std::string problem = rk::AssetPathProblem(d.icon); !problem.empty())
    n.Child("icon").Fail("a plain relative path inside the assets folder (" + problem + ")");
  const std::string kind = n.String("kind");
  if (kind == "speed") {
    d.kind = TrackItemData::Kind::Speed;
    d.speedBoostStrength = n.Float("speedBoostStrength", 0.0f, 10.0f);
    d.speedBoostDuration = n.Float("speedBoostDuration", 0.01f, 30.0f);
  } else if (kind == "rocket") {
    d.kind = TrackItemData::Kind::Rocket;
    d.travelSpeed = n.Float("travelSpeed", 0.1f, 1000.0f);
    d.pathOffsetY = n.Float("pathOffsetY", -10.0f, 10.0f);
    d.targetLockOnDistance = n.Float("targetLockOnDistance", 1.5f, 1000.0f);
    d.lifetimeWithoutTarget = n.Float("lifetimeWithoutTarget", 0.1f, 60.0f);
    for (const rk::DataNode& p : n.Array("parts", 1)) d.parts.push_back(ParsePart(p));
    d.trail = ParseEffect(n.Child("trail"));
    d.impact = ParseEffect(n.Child("impact"));
  } else {
    n.Child("kind").Fail("speed or rocket");
  }
  return d;
}

TrackObjectTemplateData ParseTemplate(const rk::DataNode& n) {
  TrackObjectTemplateData t;
  t.name = n.String("name");
  if (t.name.empty() || t.name.size() > 48) n.Child("name").Fail("a name of 1 to 48 characters");
  if (n.Has("parts"))
    for (const rk::DataNode& p : n.Array("parts")) t.parts.push_back(ParsePart(p));
  if (n.Has("trigger")) t.trigger = ParseTrigger(n.Child("trigger"));
  if (n.Has("placement")) t.placement = ParsePlacement(n.Child("placement"));
  if (n.Has("children"))
    for (const rk::DataNode& c : n.Array("children")) {
      TrackObjectChild child;
      child.of = c.String("of");
      child.position = FiniteVec3(c, "position", rk::Vec3(0.0f));
      child.rotation = FiniteVec3(c, "rotation", rk::Vec3(0.0f));
      t.children.push_back(child);
    }
  if (t.parts.empty() && t.children.empty()) n.Fail("a template with parts or children");
  if (n.Has("behaviour")) {
    const rk::DataNode b = n.Child("behaviour");
    t.behaviour = ParseBehaviour(b);
    auto hasGroup = [&](const std::string& g) {
      for (const TrackObjectPart& p : t.parts)
        if (p.group == g) return true;
      return false;
    };
    if (t.behaviour.fan && !hasGroup(t.behaviour.fan->spinGroup))
      b.Child("fan").Child("spinGroup").Fail("the group of one of the template's parts");
    if (t.behaviour.coinSpinSpeed && !hasGroup(t.behaviour.coinSpinGroup))
      b.Child("coin").Child("spinGroup").Fail("the group of one of the template's parts");
    if (t.behaviour.itemBox && !hasGroup(t.behaviour.itemBox->boxGroup))
      b.Child("itemBox").Child("boxGroup").Fail("the group of one of the template's parts");
    if ((t.behaviour.obstacle || t.behaviour.puddle) && !(t.behaviour.pad && t.behaviour.pad->isSlow))
      b.Fail("an obstacle or puddle with a slowing pad (\"pad\": {\"isSlow\": true, ...})");
    if ((t.behaviour.pad || t.behaviour.fan || t.behaviour.coinSpinSpeed || t.behaviour.collectibleCoinAmount ||
         t.behaviour.itemBox) && !t.trigger)
      b.Fail("a template with a trigger for its behaviour");
  }
  return t;
}

// The objects a kind places when active, as the population works them out.
int PlacedCount(const TrackObjectKindData& k, int base) {
  if (k.kind == ObjectEnum::Mix) return static_cast<int>(std::trunc(k.utilityDistribution));
  if (k.customInstantiate && k.kind != ObjectEnum::Coins) return 0;
  return static_cast<int>(std::trunc(k.utilityDistribution * static_cast<float>(base)));
}

TrackObjectCatalogue FromRoot(const rk::DataNode& root) {
  TrackObjectCatalogue c;

  const std::vector<rk::DataNode> templates = root.Array("templates", 1);
  std::set<std::string> names;
  for (const rk::DataNode& t : templates) {
    c.templates.push_back(ParseTemplate(t));
    if (!names.insert(c.templates.back().name).second) t.Child("name").Fail("a name no other template has");
  }
  // Children are simple pieces: a template with children of its own cannot be one.
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const std::vector<rk::DataNode> children =
        templates[i].Has("children") ? templates[i].Array("children") : std::vector<rk::DataNode>{};
    for (std::size_t k = 0; k < children.size(); ++k) {
      const TrackObjectTemplateData* of = c.Find(c.templates[i].children[k].of);
      if (!of || !of->children.empty()) children[k].Child("of").Fail("the name of a template without children");
    }
  }
  if (root.Has("items")) {
    for (const rk::DataNode& i : root.Array("items")) {
      c.items.push_back(ParseItem(i));
      if (c.FindItem(c.items.back().name) != &c.items.back()) i.Child("name").Fail("a name no other item has");
    }
  }
  for (std::size_t i = 0; i < templates.size(); ++i) {
    if (!c.templates[i].behaviour.itemBox) continue;
    const std::vector<rk::DataNode> names = templates[i].Child("behaviour").Child("itemBox").Array("items");
    for (const rk::DataNode& name : names)
      if (!c.FindItem(name.AsString())) name.Fail("the name of an item in \"items\"");
  }
  auto templateName = [&](const rk::DataNode& n, const std::string& key) {
    const std::string s = n.String(key);
    if (!c.Find(s)) n.Child(key).Fail("the name of a template in \"templates\"");
    return s;
  };

  const rk::DataNode p = root.Child("population");
  rk::ReadFields(p, c.population);
  (void)templateName(p, "jumpPad");
  (void)templateName(p, "collectible");
  const TrackPopulationValues& pop = c.population.values;

  const std::vector<rk::DataNode> kinds = root.Array("kinds", 1);
  std::set<ObjectEnum> seen;
  for (const rk::DataNode& k : kinds) {
    TrackObjectKindData d;
    d.name = k.String("name");
    d.kind = KindOf(k);
    if (!seen.insert(d.kind).second) k.Child("kind").Fail("a kind no other record has");
    d.unlockLevel = k.Int("unlockLevel", 0, 100000);
    d.utilityDistribution = d.kind == ObjectEnum::Mix ? k.Float("utilityDistribution", 0.0f, 1000.0f)
                                                      : k.Float("utilityDistribution", 0.0f, 1.0f);
    d.customInstantiate = k.BoolOr("customInstantiate", false);
    d.forceActive = k.BoolOr("forceActive", false);
    d.describe = k.StringOr("describe", "");
    const std::vector<rk::DataNode> list = k.Array("templates", 1);
    for (const rk::DataNode& t : list) {
      const std::string s = t.AsString();
      if (!c.Find(s)) t.Fail("the name of a template in \"templates\"");
      d.templates.push_back(s);
    }
    d.preview = k.Has("preview") ? templateName(k, "preview") : d.templates.front();
    d.scalePreview = FiniteVec3(k, "scalePreview", rk::Vec3(1.0f));
    d.offsetPreview = FiniteVec3(k, "offsetPreview", rk::Vec3(0.0f));
    d.useUnlockPopup = k.BoolOr("useUnlockPopup", true);
    c.kinds.push_back(d);
  }
  if (!seen.contains(ObjectEnum::Mix)) root.Child("kinds").Fail("a record of kind Mix");

  // Every count must fit the slots, or the slot choice would find nothing to take. Worked out
  // with every kind active and with the jump pads, as the population does it.
  const int n = pop.utilityCount + pop.jumpPadCount;
  const int jumpPadSlots = SlotsUpTo(n, pop.jumpPadTrackPosition);
  if (pop.jumpPadCount > jumpPadSlots)
    p.Child("jumpPadCount")
        .Fail("at most " + std::to_string(jumpPadSlots) + " jump pads: the slots up to jumpPadTrackPosition");
  int mixCount = 0;
  for (const TrackObjectKindData& k : c.kinds)
    if (k.kind == ObjectEnum::Mix) mixCount = PlacedCount(k, 0);
  const int base = pop.utilityCount - mixCount;
  int used = pop.jumpPadCount;
  for (std::size_t i = 0; i < c.kinds.size(); ++i) {
    if (c.kinds[i].kind == ObjectEnum::Mix && mixCount > pop.utilityCount)
      kinds[i].Child("utilityDistribution").Fail("at most utilityCount (" + std::to_string(pop.utilityCount) + ") mixed groups");
    used += PlacedCount(c.kinds[i], base);
    if (used > n)
      kinds[i].Child("utilityDistribution")
          .Fail("counts that fit the " + std::to_string(n) + " slots (jump pads and kinds up to here take " +
                std::to_string(used) + ")");
  }
  return c;
}

}  // namespace

int SlotsUpTo(int n, float maxFraction) {
  int count = 0;
  for (int v = 0; v < n; ++v)
    if (!(static_cast<float>(v) / static_cast<float>(n) > maxFraction)) ++count;
  return count;
}

const TrackObjectTemplateData* TrackObjectCatalogue::Find(const std::string& name) const {
  for (const TrackObjectTemplateData& t : templates)
    if (t.name == name) return &t;
  return nullptr;
}

const TrackItemData* TrackObjectCatalogue::FindItem(const std::string& name) const {
  for (const TrackItemData& i : items)
    if (i.name == name) return &i;
  return nullptr;
}

TrackObjectCatalogue TrackObjectCatalogue::Load(const std::filesystem::path& file) {
  const rk::DataFile f = rk::DataFile::Load(file);
  TrackObjectCatalogue c = FromRoot(f.root());
  const std::vector<rk::DataNode> items = f.root().Has("items") ? f.root().Array("items") : std::vector<rk::DataNode>{};
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    TrackItemData& item = c.items[i];
    const std::filesystem::path png = items[i].AssetPath("icon", file.parent_path());
    try {
      rk::TexturePtr texture = rk::Texture::LoadPng(png);
      texture->filter = rk::Texture::Filter::Linear;
      texture->wrap = rk::Texture::Wrap::Clamp;
      item.iconSprite = rk::Sprite::FromTexture(png.stem().string(), std::move(texture));
    } catch (const rk::DataError& e) {
      items[i].Child("icon").Fail(std::string("a readable PNG (") + e.what() + ")");
    }
  }
  f.RefuseUnread();
  return c;
}

TrackObjectCatalogue TrackObjectCatalogue::Parse(const std::string& text, const std::string& name) {
  const rk::DataFile f = rk::DataFile::Parse(text, name);
  TrackObjectCatalogue c = FromRoot(f.root());
  f.RefuseUnread();
  return c;
}

}  // namespace game
