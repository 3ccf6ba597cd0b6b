/*
 * Builds the templates of the objects placed on the track from a catalogue, and hands them to the
 * track's controller together with the population settings. BuildNow makes the templates first and
 * then the kinds, which refer to templates by name. BuildTrackObjectTemplates keeps the finished
 * set in a store that survives scene loads and returns it again for the same catalogue, so later
 * races do not rebuild it. The store holds the catalogue's address, so the catalogue has to stay
 * in place.
 */
#include "game/content/TrackObjectTemplates.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/track/ObjectGroupScriptable.h"
#include "game/track/RacingUtility.h"
#include "game/track/RacingUtilityController.h"

namespace game {

namespace {

/// Meshes and materials shared by every template of one build, so equal pieces draw together.
class Looks {
 public:
  // The key is the exact color and emission, so parts share a material only when all five numbers
  // match. A change to a returned material shows on every part that uses it.
  rk::MaterialPtr Material(const rk::Vec4& color, float emission) {
    rk::MaterialPtr& slot = materials_[std::make_tuple(color.r, color.g, color.b, color.a, emission)];
    if (!slot) {
      slot = rk::Material::Lit(color);
      slot->emission = emission;
    }
    return slot;
  }
  // Each shape is made once with fixed proportions; a part's size and stretch come from the scale
  // set in Dress.
  rk::MeshPtr Mesh(PartShape shape) {
    rk::MeshPtr& slot = meshes_[shape];
    if (slot) return slot;
    switch (shape) {
      case PartShape::Box: slot = rk::Primitives::Box(rk::Vec3(1.0f)); break;
      case PartShape::Sphere: slot = rk::Primitives::Sphere(0.5f, 14, 10); break;
      case PartShape::Cylinder: slot = rk::Primitives::Cylinder(0.5f, 1.0f, 18); break;
      case PartShape::Cone: slot = rk::Primitives::Cone(0.5f, 1.0f, 12); break;
      case PartShape::Torus: slot = rk::Primitives::Torus(0.5f, 0.12f, 24, 8); break;
      case PartShape::Capsule: slot = rk::Primitives::Capsule(0.25f, 1.0f, 10, 3); break;
    }
    return slot;
  }

 private:
  std::map<std::tuple<float, float, float, float, float>, rk::MaterialPtr> materials_;
  std::map<PartShape, rk::MeshPtr> meshes_;
};

/// Puts one template's look and trigger on `object`.
void Dress(rk::Engine& engine, Looks& looks, rk::GameObject& object, const TrackObjectTemplateData& data) {
  // Parts become children of the object, so their position, rotation and scale are relative to it.
  for (const TrackObjectPart& p : data.parts) {
    rk::GameObject& part = engine.CreateTemplate("Part", &object.transform());
    part.transform().SetLocalPosition(p.position);
    part.transform().SetLocalRotation(rk::Euler(p.rotation));
    part.transform().SetLocalScale(p.scale);
    part.AddComponent<rk::MeshFilter>().mesh = looks.Mesh(p.shape);
    part.AddComponent<rk::MeshRenderer>(looks.Material(p.color, p.emission));
  }
  // An entry without a trigger gets its look and no collider.
  if (!data.trigger) return;
  const TrackObjectTrigger& t = *data.trigger;
  if (t.shape == TrackObjectTrigger::Shape::Box) object.AddComponent<rk::BoxCollider>(t.size, t.center).SetTrigger(true);
  else object.AddComponent<rk::SphereCollider>(t.radius, t.center).SetTrigger(true);
}

rk::GameObject& BuildTemplate(rk::Engine& engine, Looks& looks, const TrackObjectCatalogue& catalogue,
                              const TrackObjectTemplateData& data) {
  rk::GameObject& root = engine.CreateTemplate(data.name);
  // Children come first: grounding each child moves the pieces that make up the group.
  for (const TrackObjectChild& c : data.children) {
    // c.of has to name a template of this catalogue. Only the piece's own parts and trigger are
    // built, not its children or placement, so a group is one level deep. A group that lists one
    // piece three times gets three separate children that share meshes and materials through
    // looks.
    const TrackObjectTemplateData& piece = *catalogue.Find(c.of);
    rk::GameObject& child = engine.CreateTemplate(piece.name, &root.transform());
    child.transform().SetLocalPosition(c.position);
    child.transform().SetLocalRotation(rk::Euler(c.rotation));
    Dress(engine, looks, child, piece);
  }
  Dress(engine, looks, root, data);
  // Without placement data the root gets no RacingUtility.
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
  // One Looks serves the whole build, so equal parts share across templates and not just within
  // one.
  Looks looks;
  std::map<std::string, rk::Ref<rk::GameObject>> built;
  for (const TrackObjectTemplateData& t : catalogue.templates) {
    rk::GameObject& root = BuildTemplate(engine, looks, catalogue, t);
    // Later scenes reuse the set, so its roots must outlast the scene that was loading when they
    // were built.
    engine.KeepAcrossLoads(root);
    // Names have to be unique: a second template of the same name would take over the entry.
    built[t.name] = root;
  }
  auto datas = std::make_shared<ObjectUtilityDatas>();
  for (const TrackObjectKindData& k : catalogue.kinds) {
    auto group = std::make_shared<ObjectGroupScriptable>();
    // at throws std::out_of_range for a name with no template, where operator[] would add an empty
    // reference. The same goes for the preview, the jump pad and the collectible below.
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
    d.templatePreview = built.at(k.preview);
    d.scalePreview = k.scalePreview;
    d.offsetPreview = k.offsetPreview;
    d.useUnlockPopup = k.useUnlockPopup;
    datas->objectDatas.push_back(std::move(d));
  }
  return {std::move(datas), built.at(catalogue.population.jumpPad), built.at(catalogue.population.collectible)};
}

/// Keeps the templates of one catalogue on an object that survives scene loads.
class TrackObjectTemplateStore : public rk::Component {
  RK_COMPONENT(TrackObjectTemplateStore)
 public:
  const TrackObjectCatalogue* catalogue = nullptr;  ///< not owning: the catalogue outlives the scenes
  TrackObjectSet set;
  void Visit(rk::FieldVisitor& v) override { v(set.jumpPad, set.collectible); }
};

}  // namespace

TrackObjectSet BuildTrackObjectTemplates(rk::Engine& engine, const TrackObjectCatalogue& catalogue) {
  // Matches by address, not by content: changing a catalogue in place after its first build does
  // not alter the templates handed out. A store whose jump pad reference no longer holds is passed
  // over, and a new set is built.
  for (TrackObjectTemplateStore* store : engine.FindObjectsOfType<TrackObjectTemplateStore>())
    if (store->catalogue == &catalogue && store->set.jumpPad) return store->set;
  TrackObjectSet set = BuildNow(engine, catalogue);
  rk::GameObject& holder = engine.CreateObject("TrackObjectTemplates");
  engine.KeepAcrossLoads(holder);
  TrackObjectTemplateStore& store = holder.AddComponent<TrackObjectTemplateStore>();
  store.catalogue = &catalogue;
  store.set = set;
  return set;
}

// Has to run before the controller wakes, as that is when it fills the track. The templates are
// shared between races, while the settings are written anew to each controller.
void SetUpTrackPopulation(rk::Engine& engine, RacingUtilityController& controller, const TrackObjectCatalogue& catalogue) {
  const TrackObjectSet set = BuildTrackObjectTemplates(engine, catalogue);
  const TrackPopulationData& p = catalogue.population;
  controller.objectUtilityDatas = set.objectUtilityDatas;
  controller.utilityCount = p.utilityCount;
  controller.collectible = set.collectible;
  controller.latitude = p.latitude;
  controller.percentRemap = p.percentRemap;
  controller.jumpPad = set.jumpPad;
  controller.jumpPadCount = p.jumpPadCount;
  controller.jumpPadTrackPosition = p.jumpPadTrackPosition;
  controller.coinSpacing = p.coinSpacing;
  controller.flyingCoins = p.flyingCoins;
  controller.flyingCoinsSetCount = p.flyingCoinsSetCount;
  controller.collectibeOffset = p.collectibeOffset;
  controller.collectibeMaxOffset = p.collectibeMaxOffset;
}

}  // namespace game
