/*
 * Turns the authored track-object file into a TrackObjectCatalogue and rejects data the track
 * builder could not use. Load and Parse both pass the root node to FromRoot, which first fills the
 * records through their Visit methods, where single fields are held to their ranges. It then walks
 * the same nodes again for the rules that span records: unique names, names that must exist and
 * counts that must fit the slots. Load alone goes on to read the item icons. Both end by refusing
 * keys that were not read, so that step has to stay after the reading.
 */
#include "game/track/TrackObjectData.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"

namespace game {

namespace {

using ObjectEnum = GameConstant::UtilityObject::ObjectEnum;
// Shared limits. kBig is wide enough for positions, Euler degrees and scales alike, and kName
// bounds the length of a name, so an empty one is refused.
constexpr rk::FieldRange kBig{-10000.0f, 10000.0f};
constexpr rk::FieldRange kName{1.0f, 48.0f};

// The spellings come from ObjectEnumName, so the file and the rest of the game use the same word
// for a kind.
constexpr std::pair<ObjectEnum, const char*> kKinds[] = {
    {ObjectEnum::Boosts, ObjectEnumName(ObjectEnum::Boosts)}, {ObjectEnum::Slows, ObjectEnumName(ObjectEnum::Slows)},
    {ObjectEnum::Items, ObjectEnumName(ObjectEnum::Items)},   {ObjectEnum::Coins, ObjectEnumName(ObjectEnum::Coins)},
    {ObjectEnum::Mix, ObjectEnumName(ObjectEnum::Mix)}};
constexpr std::pair<TrackObjectTrigger::Shape, const char*> kTriggerShapes[] = {{TrackObjectTrigger::Shape::Box, "box"},
                                                                               {TrackObjectTrigger::Shape::Sphere, "sphere"}};
// The kind chosen here decides which of an item's other fields are read.
constexpr std::pair<TrackItemData::Kind, const char*> kItemKinds[] = {{TrackItemData::Kind::Speed, "speed"},
                                                                     {TrackItemData::Kind::Rocket, "rocket"}};
// By RacingUtilitySlowType.
constexpr const char* kSlowTypes[] = {"Puddle", "Crate", "Barrier", "Barrel", "Cone"};

// The part groups a template's behaviour names must be groups of its parts; its behaviour needs
// a slowing pad for an obstacle and a trigger for anything a kart sets off. `n` is its node.
void CheckBehaviour(const TrackObjectTemplateData& t, const rk::DataNode& n) {
  // Works on the filled record for the tests and on the node only to report, so that a failure
  // points at the exact field in the file.
  const TrackObjectBehaviour& b = t.behaviour;
  // A group exists only through the parts that name it; there is no separate list of groups to
  // look in.
  auto hasGroup = [&](const std::string& g) {
    return std::any_of(t.parts.begin(), t.parts.end(), [&](const TrackObjectPart& p) { return p.group == g; });
  };
  // Built on demand because "behaviour" may be left out of a template; the node is asked for only
  // once a test has failed on something inside it.
  const auto at = [&n] { return n.Child("behaviour"); };
  if (b.fan && !hasGroup(b.fan->spinGroup)) at().Child("fan").Child("spinGroup").Fail("the group of one of the template's parts");
  if (b.coinSpinSpeed && !hasGroup(b.coinSpinGroup))
    at().Child("coin").Child("spinGroup").Fail("the group of one of the template's parts");
  if (b.itemBox && !hasGroup(b.itemBox->boxGroup))
    at().Child("itemBox").Child("boxGroup").Fail("the group of one of the template's parts");
  // Tested before the trigger rule, which relies on it: an obstacle or puddle that gets past here
  // has a pad.
  if ((b.obstacle || b.puddle) && !(b.pad && b.pad->isSlow))
    at().Fail("an obstacle or puddle with a slowing pad (\"pad\": {\"isSlow\": true, ...})");
  // Obstacle and puddle are not listed because the pad they need already brings in the demand for
  // a trigger.
  if ((b.pad || b.fan || b.coinSpinSpeed || b.collectibleCoinAmount || b.itemBox) && !t.trigger)
    at().Fail("a template with a trigger for its behaviour");
}

// The objects a kind places when active, as the population works them out.
int PlacedCount(const TrackObjectKindData& k, int base) {
  // For Mix the value is itself a count, so `base` plays no part. For example 4.0 gives 4 groups
  // whatever the base.
  if (k.kind == ObjectEnum::Mix) return static_cast<int>(std::trunc(k.utilityDistribution));
  // Kinds that are instantiated in their own way take no slots, but Coins count even with the flag
  // set.
  if (k.customInstantiate && k.kind != ObjectEnum::Coins) return 0;
  // Truncation rounds down for a positive base: a share of 0.25 of 30 slots is 7.5 and places 7.
  return static_cast<int>(std::trunc(k.utilityDistribution * static_cast<float>(base)));
}

// Expects the sections in no particular order, since names are resolved only after the whole
// record has been read. Later steps lean on earlier ones: child lookups need unique template
// names, and the slot sums need a Mix record.
TrackObjectCatalogue FromRoot(const rk::DataNode& root) {
  TrackObjectCatalogue c = rk::ReadRecord<TrackObjectCatalogue>(root);

  // These nodes run parallel to c.templates: index i is the same template in both, one for its
  // values and one for reporting.
  const std::vector<rk::DataNode> templates = root.Array("templates");
  std::set<std::string> names;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    // Find returns the first match, so a second template of the same name could never be reached.
    // The failure lands on the later of the two.
    if (!names.insert(c.templates[i].name).second) templates[i].Child("name").Fail("a name no other template has");
    CheckBehaviour(c.templates[i], templates[i]);
  }
  // Children are simple pieces: a template with children of its own cannot be one.
  for (std::size_t i = 0; i < templates.size(); ++i) {
    // The list is optional, so Array is called only when the key is there; an empty vector lets
    // the loop below run zero times.
    const std::vector<rk::DataNode> children =
        templates[i].Has("children") ? templates[i].Array("children") : std::vector<rk::DataNode>{};
    for (std::size_t k = 0; k < children.size(); ++k) {
      // This keeps nesting to one level. It also stops a template from naming itself, because it
      // then has children and fails the same test.
      const TrackObjectTemplateData* of = c.Find(c.templates[i].children[k].of);
      if (!of || !of->children.empty()) children[k].Child("of").Fail("the name of a template without children");
    }
  }
  const std::vector<rk::DataNode> items = root.Has("items") ? root.Array("items") : std::vector<rk::DataNode>{};
  // FindItem gives the first record of a name, so comparing addresses finds repeats: with the same
  // name at 0 and 2, the lookup for 2 returns the address of 0 and item 2 fails.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (c.FindItem(c.items[i].name) != &c.items[i]) items[i].Child("name").Fail("a name no other item has");
  for (std::size_t i = 0; i < templates.size(); ++i) {
    if (!c.templates[i].behaviour.itemBox) continue;
    // The list is sure to be present here, as an item box must name at least one item. Building
    // the box later looks these names up with at(), which throws on an unknown one.
    for (const rk::DataNode& name : templates[i].Child("behaviour").Child("itemBox").Array("items"))
      if (!c.FindItem(name.AsString())) name.Fail("the name of an item in \"items\"");
  }
  // Covers fields that hold one template name; lists of names are walked on their own below.
  auto templateName = [&](const rk::DataNode& n, const std::string& key) {
    if (!c.Find(n.String(key))) n.Child(key).Fail("the name of a template in \"templates\"");
  };

  const rk::DataNode p = root.Child("population");
  templateName(p, "jumpPad");
  templateName(p, "collectible");
  const TrackPopulationValues& pop = c.population.values;

  const std::vector<rk::DataNode> kinds = root.Array("kinds");
  // One record per kind is enough for the whole track, and the sums below count on there being a
  // single Mix record.
  std::set<ObjectEnum> seen;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // A reference, because a preview left out of the file is filled in on the catalogue itself.
    TrackObjectKindData& d = c.kinds[i];
    const rk::DataNode& k = kinds[i];
    if (!seen.insert(d.kind).second) k.Child("kind").Fail("a kind no other record has");
    for (const rk::DataNode& t : k.Array("templates"))
      if (!c.Find(t.AsString())) t.Fail("the name of a template in \"templates\"");
    if (k.Has("preview")) {
      templateName(k, "preview");
    } else {
      // front() is valid because "templates" must have at least one entry, and that entry was
      // looked up just above. From here on the preview names a known template.
      d.preview = d.templates.front();
    }
  }
  // Only Mix is compulsory; a file may leave out the other kinds.
  if (!seen.contains(ObjectEnum::Mix)) root.Child("kinds").Fail("a record of kind Mix");

  // Every count must fit the slots, or the slot choice would find nothing to take. Worked out
  // with every kind active and with the jump pads, as the population does it.
  const int n = pop.utilityCount + pop.jumpPadCount;
  // With 8 utility slots and 2 jump pads n is 10; a limit of 0.5 admits slots 0 to 5, so up to 6
  // jump pads would fit.
  const int jumpPadSlots = SlotsUpTo(n, pop.jumpPadTrackPosition);
  if (pop.jumpPadCount > jumpPadSlots)
    p.Child("jumpPadCount")
        .Fail("at most " + std::to_string(jumpPadSlots) + " jump pads: the slots up to jumpPadTrackPosition");
  // Mixed groups are taken off first, as the other kinds' shares apply to what is left. The base
  // passed here is 0 because Mix ignores it.
  int mixCount = 0;
  for (const TrackObjectKindData& k : c.kinds)
    if (k.kind == ObjectEnum::Mix) mixCount = PlacedCount(k, 0);
  // With utilityCount 20 and 4 mixed groups the base is 16, so a share of 0.5 places 8 objects,
  // not 10.
  const int base = pop.utilityCount - mixCount;
  // Jump pads have their own slots in n, so they start the sum. With 3 pads, 4 mixed groups and 8
  // objects, 15 of 23 slots are used.
  int used = pop.jumpPadCount;
  for (std::size_t i = 0; i < c.kinds.size(); ++i) {
    // Too many mixed groups make the base negative. Kinds listed before Mix then add nothing
    // positive to the sum, so the loop still reaches the Mix record and reports the real cause
    // there.
    if (c.kinds[i].kind == ObjectEnum::Mix && mixCount > pop.utilityCount)
      kinds[i].Child("utilityDistribution").Fail("at most utilityCount (" + std::to_string(pop.utilityCount) + ") mixed groups");
    // The sum runs in file order, so the failure is reported at the first kind that no longer
    // fits.
    used += PlacedCount(c.kinds[i], base);
    if (used > n)
      kinds[i].Child("utilityDistribution")
          .Fail("counts that fit the " + std::to_string(n) + " slots (jump pads and kinds up to here take " +
                std::to_string(used) + ")");
  }
  return c;
}

}  // namespace

// Shape is limited to the six listed primitives. A colour must be given, while the optional fields
// keep the defaults of the struct when absent.
void TrackObjectPart::Visit(rk::FieldVisitor& v) {
  using enum PrimitiveShape;
  DescribeShape(v, shape, {Box, Sphere, Cylinder, Cone, Torus, Capsule});
  v.Optional("position", position, kBig);
  v.Optional("rotation", rotation, kBig);
  v.Optional("scale", scale, kBig);
  v.Field("color", color);
  v.Optional("emission", emission, {0.0f, 4.0f});
  v.Optional("group", group, {0.0f, 48.0f});
}

void TrackObjectTrigger::Visit(rk::FieldVisitor& v) {
  v.Choice("shape", shape, kTriggerShapes);
  v.Optional("center", center, kBig);
  // Shape has to be read before this test. A sphere leaves here, so its size is neither read nor
  // held to the rule below.
  if (shape == Shape::Sphere) {
    v.Field("radius", radius, {0.01f, 100.0f});
    return;
  }
  v.Optional("size", size, kBig);
  // kBig lets zero and negative values through, which would give a box without volume, so the size
  // needs this extra rule.
  v.Rule(glm::all(glm::greaterThan(size, rk::Vec3(0.0f))), "size", "a size above 0 on every axis");
}

void TrackObjectPlacement::Visit(rk::FieldVisitor& v) {
  v.Optional("defaultOffset", defaultOffset, kBig);
  v.OptionalSpan("horizontalOffset", horizontalOffset, {-100.0f, 100.0f});
  v.OptionalSpan("verticalOffset", verticalOffset, {-100.0f, 100.0f});
  v.Optional("randomizeRotation", randomizeRotation);
  v.Optional("raycastGrounding", raycastGrounding);
  v.Optional("positioning", positioning);
  v.Optional("childGrounding", childGrounding);
  v.Optional("flipX", flipX);
}

void TrackObjectChild::Visit(rk::FieldVisitor& v) {
  v.Field("of", of);
  v.Optional("position", position, kBig);
  v.Optional("rotation", rotation, kBig);
}

void TrackObjectEffect::Visit(rk::FieldVisitor& v) {
  v.Optional("position", position, kBig);
  // The look's own fields sit in the same record as position and looping, not in a nested one.
  ParticleLook::Visit(v);
  v.Optional("looping", looping);
}

void TrackObjectBehaviour::Pad::Visit(rk::FieldVisitor& v) {
  v.Optional("isSlow", isSlow);
  v.Optional("boostStrength", boostStrength, {-10.0f, 10.0f});
  v.Optional("boostDuration", boostDuration, {0.0f, 30.0f});
}

void TrackObjectBehaviour::Obstacle::Visit(rk::FieldVisitor& v) {
  // Stores the index of the name in kSlowTypes, so "Barrier" becomes 2. The order of that table
  // must follow the enum, as the index is later cast to it.
  v.Choice("type", type, kSlowTypes);
  v.Optional("isDestructable", isDestructable);
  v.Optional("utilityInstances", utilityInstances, {1.0f, 20.0f});
}

void TrackObjectBehaviour::Fan::Visit(rk::FieldVisitor& v) {
  v.Field("spinSpeed", spinSpeed, {-5000.0f, 5000.0f});
  v.Field("spinGroup", spinGroup);
}

void TrackObjectBehaviour::ItemBox::Visit(rk::FieldVisitor& v) {
  // The lower bound is on the length of the list: a box with nothing to hand out is refused.
  v.Field("items", items, {1.0f});
  v.Field("boxGroup", boxGroup);
  v.Record("pickup", pickup);
  v.Record("idle", idle);
}

void TrackObjectBehaviour::Visit(rk::FieldVisitor& v) {
  v.Record("pad", pad);
  v.Record("obstacle", obstacle);
  v.Optional("puddle", puddle);
  v.Record("fan", fan);
  // coinSpinSpeed doubles as the mark that the group was given. Ensure hands the visitor a float
  // inside the optional, and coinSpinGroup means something only when that optional is set.
  v.OptionalGroup("coin", coinSpinSpeed.has_value(), [&] {
    v.Field("spinSpeed", rk::Ensure(coinSpinSpeed), {-5000.0f, 5000.0f});
    v.Field("spinGroup", coinSpinGroup);
  });
  // The amount and both effects are filled together, which lets the builder test the amount alone
  // and then use the two effects without asking again.
  v.OptionalGroup("collectible", collectibleCoinAmount.has_value(), [&] {
    v.Field("coinAmount", rk::Ensure(collectibleCoinAmount), {0.0f, 10000.0f});
    v.Record("idle", rk::Ensure(collectibleIdle));
    v.Record("trigger", rk::Ensure(collectibleTrigger));
    v.Optional("hideNearCamera", collectibleHideNearCamera, {0.0f, 1000.0f});
    v.Optional("shrinkNearCamera", collectibleShrinkNearCamera, {0.0f, 1000.0f});
  });
  v.Record("itemBox", itemBox);
}

void TrackItemData::Visit(rk::FieldVisitor& v) {
  v.Field("name", name, kName);
  v.Field("icon", icon);
  // An empty string means the path is acceptable; otherwise the text says what is wrong and goes
  // into the message.
  const std::string problem = rk::AssetPathProblem(icon);
  v.Rule(problem.empty(), "icon", ("a plain relative path inside the assets folder (" + problem + ")").c_str());
  v.Choice("kind", kind, kItemKinds);
  // Kind must be read first. A speed item ends here, so the rocket fields stay at their defaults
  // and are not demanded of it.
  if (kind == Kind::Speed) {
    v.Field("speedBoostStrength", speedBoostStrength, {0.0f, 10.0f});
    v.Field("speedBoostDuration", speedBoostDuration, {0.01f, 30.0f});
    return;
  }
  v.Field("travelSpeed", travelSpeed, {0.1f, 1000.0f});
  v.Field("pathOffsetY", pathOffsetY, {-10.0f, 10.0f});
  v.Field("targetLockOnDistance", targetLockOnDistance, {1.5f, 1000.0f});
  v.Field("lifetimeWithoutTarget", lifetimeWithoutTarget, {0.1f, 60.0f});
  v.List("parts", parts, {1.0f});
  v.Record("trail", trail);
  v.Record("impact", impact);
}

void TrackObjectTemplateData::Visit(rk::FieldVisitor& v) {
  v.Field("name", name, kName);
  v.OptionalList("parts", parts);
  v.Record("trigger", trigger);
  v.Record("placement", placement);
  v.OptionalList("children", children);
  // A template may be a plain piece with parts, a group made only of children, or both, but it
  // must put something on the track.
  v.Rule(!parts.empty() || !children.empty(), "", "a template with parts or children");
  // behaviour is a plain member with no optional to ask, so the group is passed as present.
  v.OptionalGroup("behaviour", true, [&] { behaviour.Visit(v); });
}

void TrackObjectKindData::Visit(rk::FieldVisitor& v) {
  v.Field("name", name);
  // Read before utilityDistribution, whose range depends on it: up to 1000 for Mix, at most 1 for
  // the others.
  v.Choice("kind", kind, kKinds);
  v.Field("unlockLevel", unlockLevel, {0.0f, 100000.0f});
  // A share of the slots, or for Mix a count of mixed groups.
  v.Field("utilityDistribution", utilityDistribution, kind == ObjectEnum::Mix ? rk::FieldRange{0.0f, 1000.0f} : rk::FieldRange{0.0f, 1.0f});
  v.Optional("customInstantiate", customInstantiate);
  v.Optional("forceActive", forceActive);
  v.Optional("describe", describe);
  // At least one name is needed, since the first serves as the preview when none is given.
  v.Field("templates", templates, {1.0f});
  v.Optional("preview", preview);  // the first of "templates" when left out
  v.Optional("scalePreview", scalePreview, kBig);
  v.Optional("offsetPreview", offsetPreview, kBig);
  v.Optional("useUnlockPopup", useUnlockPopup);
}

void TrackObjectCatalogue::Visit(rk::FieldVisitor& v) {
  v.List("templates", templates, {1.0f});
  v.OptionalList("items", items);
  v.Record("population", population);
  v.List("kinds", kinds, {1.0f});
}

int SlotsUpTo(int n, float maxFraction) {
  int count = 0;
  // The comparison is done in float and negated so that a slot exactly on the limit counts: for n
  // = 10 and 0.3, slots 0 to 3 pass, giving 4. With n = 0 the loop does not run and nothing is
  // divided.
  for (int v = 0; v < n; ++v)
    if (!(static_cast<float>(v) / static_cast<float>(n) > maxFraction)) ++count;
  return count;
}

// The pointer refers into `templates` and holds only while that vector is left unchanged; null
// means no such name.
const TrackObjectTemplateData* TrackObjectCatalogue::Find(const std::string& name) const {
  for (const TrackObjectTemplateData& t : templates)
    if (t.name == name) return &t;
  return nullptr;
}

// Must keep returning the first match, as the test for repeated item names depends on it.
const TrackItemData* TrackObjectCatalogue::FindItem(const std::string& name) const {
  for (const TrackItemData& i : items)
    if (i.name == name) return &i;
  return nullptr;
}

TrackObjectCatalogue TrackObjectCatalogue::Load(const std::filesystem::path& file) {
  const rk::DataFile f = rk::DataFile::Load(file);
  TrackObjectCatalogue c = FromRoot(f.root());
  // Items are optional. When present, the nodes match c.items index by index, so a bad picture is
  // reported on its own record.
  const std::vector<rk::DataNode> items = f.root().Has("items") ? f.root().Array("items") : std::vector<rk::DataNode>{};
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    TrackItemData& item = c.items[i];
    // Icon paths are resolved against the folder that holds the data file.
    const std::filesystem::path png = items[i].AssetPath("icon", file.parent_path());
    // A PNG failure knows nothing of the data file, so it is caught and reported again on the
    // item's icon field, with the original reason in brackets.
    try {
      rk::TexturePtr texture = rk::Texture::LoadPng(png);
      texture->filter = rk::Texture::Filter::Linear;
      texture->wrap = rk::Texture::Wrap::Clamp;
      // The sprite is named after the file without its extension, and takes over the texture once
      // filter and wrap are set.
      item.iconSprite = rk::Sprite::FromTexture(png.stem().string(), std::move(texture));
    } catch (const rk::DataError& e) {
      items[i].Child("icon").Fail(std::string("a readable PNG (") + e.what() + ")");
    }
  }
  f.RefuseUnread();  // a curve's own keys (flyingCoins) are checked here
  return c;
}

// Applies the same rules as Load but opens no pictures, so it needs no assets folder and leaves
// each iconSprite empty.
TrackObjectCatalogue TrackObjectCatalogue::Parse(const std::string& text, const std::string& name) {
  const rk::DataFile f = rk::DataFile::Parse(text, name);
  TrackObjectCatalogue c = FromRoot(f.root());
  f.RefuseUnread();  // a curve's own keys (flyingCoins) are checked here
  return c;
}

}  // namespace game
