/*
 * Dresses a kart from data: body, stock and stage parts, tailpipes, paint, upgrade stages and a
 * driver. The Visit methods describe the fields and their limits, and KartLooksTuning::FromData
 * adds the checks that span several stages. AddKartLooks then builds primitive parts under the
 * chassis and fills the controllers that paint the kart, switch its stages and lean its driver.
 * One cache lives through each dressing, so parts built from the same look share a mesh and a
 * material.
 */
#include "game/presentation/KartLooks.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"
#include "game/app/GameAssets.h"
#include "game/racers/Cart.h"
#include "game/presentation/ActorAnimationController.h"
#include "game/presentation/ActorController.h"
#include "game/presentation/KartPaint.h"
#include "game/presentation/KartUpgradeController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

// Round shapes take their radius from half the x size and ignore z; a sphere ignores y as well. A
// cylinder of size (0.6, 0.3, 0.6) has radius 0.3 and height 0.3. A box uses all three sizes.
rk::MeshPtr MeshFor(const KartPartLook& p) {
  const float radius = p.size.x * 0.5f;
  switch (p.shape) {
    case PrimitiveShape::Cylinder: return rk::Primitives::Cylinder(radius, p.size.y, 10);
    case PrimitiveShape::Cone: return rk::Primitives::Cone(radius, p.size.y, 10);
    case PrimitiveShape::Sphere: return rk::Primitives::Sphere(radius, 10, 6);
    case PrimitiveShape::Capsule: return rk::Primitives::Capsule(radius, p.size.y, 10, 3);
    default: return rk::Primitives::Box(p.size);  // the only other shape a kart part takes
  }
}

/// What one dressing makes once: the karts cloned from the template share these, so they draw
/// together.
struct PartCache {
  // Keyed by the address of the look, not its contents, so the tuning must stay in place while the
  // cache is in use. Two looks with equal values still get a mesh and a material each.
  std::map<const KartPartLook*, rk::MeshPtr> meshes;
  std::map<const KartPartLook*, rk::MaterialPtr> materials;
  std::map<std::size_t, rk::TexturePtr> stageTextures;
  std::vector<rk::TexturePtr> skins;
};

rk::GameObject& BuildPart(rk::Engine& engine, rk::Transform& parent, const KartPartLook& look, PartCache& cache) {
  rk::GameObject& part = engine.CreateObject(look.name.empty() ? "Part" : look.name, &parent);
  part.transform().SetLocalPosition(look.position);
  part.transform().SetLocalRotation(rk::Euler(look.rotation));
  // Indexing the map inserts an empty pointer on first use, and the reference lets the next line
  // fill that entry. The second tailpipe finds the first one's mesh here.
  rk::MeshPtr& mesh = cache.meshes[&look];
  if (!mesh) mesh = MeshFor(look);
  rk::MaterialPtr& material = cache.materials[&look];
  if (!material) material = rk::Material::Lit(look.color);
  part.AddComponent<rk::MeshFilter>().mesh = mesh;
  part.AddComponent<rk::MeshRenderer>(material);
  return part;
}

// Rounds to the nearest step instead of cutting down: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// keeps colours outside 0 to 1 from wrapping round in the byte.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// A square body texture: the base colour with evenly spaced racing stripes along v.
rk::TexturePtr StageTexture(const KartStageLook& stage, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  // An eighth of the texture, but at least one pixel: sizes below 8 would otherwise divide to 0
  // and lose their stripes.
  const int stripeWidth = std::max(1, size / 8);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool stripe = false;
      for (int s = 0; s < stage.stripes; ++s) {
        // The centres split the width into stripes + 1 gaps. For size 64 and 2 stripes they are 64
        // / 3 = 21 and 128 / 3 = 42, and with a width of 8 the stripes cover columns 17 to 24 and
        // 38 to 45.
        const int centre = size * (s + 1) / (stage.stripes + 1);
        // The end is the start plus the full width, so an odd width loses no pixel to the halving.
        if (x >= centre - stripeWidth / 2 && x < centre - stripeWidth / 2 + stripeWidth) stripe = true;
      }
      const rk::Color& c = stripe ? stage.textureStripe : stage.textureBase;
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      rgba[i] = Byte(c.r);
      rgba[i + 1] = Byte(c.g);
      rgba[i + 2] = Byte(c.b);
      rgba[i + 3] = Byte(c.a);
    }
  return rk::Texture::FromPixels(size, size, std::move(rgba));
}

/// A driver skin: the suit colour with a trim band.
rk::TexturePtr SkinTexture(const KartLooksTuning::Skin& skin) {
  constexpr int kSize = 8;
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The two middle rows of the eight carry the trim.
      const rk::Color& c = (y == 3 || y == 4) ? skin.trim : skin.suit;
      const std::size_t i = static_cast<std::size_t>((y * kSize + x) * 4);
      rgba[i] = Byte(c.r);
      rgba[i + 1] = Byte(c.g);
      rgba[i + 2] = Byte(c.b);
      // Skins are opaque whatever alpha the suit or trim colour has.
      rgba[i + 3] = 255;
    }
  return rk::Texture::FromPixels(kSize, kSize, std::move(rgba));
}

}  // namespace

void KartPartLook::Visit(rk::FieldVisitor& v) {
  v.Optional("name", name);
  using enum PrimitiveShape;
  DescribeShape(v, shape, {Box, Cylinder, Cone, Sphere, Capsule});
  v.Field("size", size, {0.0f, 20.0f});
  // The range above admits 0, which would flatten the part, so this rule asks for more than 0 on
  // every axis.
  v.Rule(glm::all(glm::greaterThan(size, rk::Vec3(0.0f))), "size", "sizes above 0 and at most 20");
  v.Optional("position", position, {-20.0f, 20.0f});
  v.Optional("rotation", rotation, {-360.0f, 360.0f});
  v.Optional("color", color);
}

void KartStageLook::Visit(rk::FieldVisitor& v) {
  v.Optional("hides", hides);
  v.OptionalList("parts", parts);
  v.Group("texture", [&] {
    v.Field("base", textureBase);
    v.Field("stripe", textureStripe);
    v.Field("stripes", stripes, {0.0f, 4.0f});
  });
  v.Optional("bigTailpipes", bigTailpipes);
}

void KartLooksTuning::Skin::Visit(rk::FieldVisitor& v) {
  v.Field("suit", suit);
  v.Field("trim", trim);
}

void KartLooksTuning::Driver::Visit(rk::FieldVisitor& v) {
  v.Record("torso", torso);
  v.Record("head", head);
  v.List("skins", skins, {1.0f});
  v.Field("actorTiltSmoothing", actorTiltSmoothing, {0.0f, 1000.0f});
  v.Field("tiltStrength", tiltStrength, {0.01f, 1000.0f});
  v.Field("leanDegrees", leanDegrees, {-90.0f, 90.0f});
}

void KartLooksTuning::Visit(rk::FieldVisitor& v) {
  v.Field("playerColor", playerColor);
  v.Field("opponentColors", opponentColors, {1.0f});
  v.Record("body", body);
  v.Field("textureSize", textureSize, {2.0f, 256.0f});
  v.OptionalList("stockParts", stockParts);
  v.List("stages", stages, {1.0f});
  v.Group("tailpipes", [&] {
    v.Record("look", tailpipe);
    // One place for each of the two pipes AddKartLooks builds, the left one first.
    v.Field("small", tailpipePositionSmall, {2.0f, 2.0f});
    v.Field("big", tailpipePositionBig, {2.0f, 2.0f});
  });
  v.Record("driver", driver);
}

// The record is read in full first, then the raw nodes are walked again beside it, so that a
// failure can point at the exact entry in a stage's list.
KartLooksTuning KartLooksTuning::FromData(const rk::DataNode& root) {
  KartLooksTuning t = rk::ReadRecord<KartLooksTuning>(root);
  // A stage hides only stock parts: a stage part hidden by a later stage would be shown again
  // below its own stage, since each stage's lists are applied in stage order.
  std::vector<std::string> hidden;
  const std::vector<rk::DataNode> stages = root.Array("stages");
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const std::vector<std::string>& hides = t.stages[s].hides;
    for (std::size_t i = 0; i < hides.size(); ++i) {
      const std::string& name = hides[i];
      const auto stock = [&](const KartPartLook& p) { return p.name == name; };
      // An empty name is refused before the search, since stock parts may go unnamed and would
      // otherwise match it.
      if (name.empty() || std::none_of(t.stockParts.begin(), t.stockParts.end(), stock))
        stages[s].Array("hides")[i].Fail("the name of a stock part");
      if (std::find(hidden.begin(), hidden.end(), name) != hidden.end())
        stages[s].Array("hides")[i].Fail("a stock part no earlier stage hides (a second stage would show it again)");
      // Added one name at a time, so a name repeated within a single stage is refused as well.
      hidden.push_back(name);
    }
  }
  return t;
}

// The kart's Cart, and for the player its PlayerCartController, are looked up here, so they belong
// on the kart before this call. The looks should come from FromData, whose checks the lookup of
// hidden parts relies on.
void AddKartLooks(rk::GameObject& kart, bool isPlayer, const KartLooksTuning& looks, rk::GameObject* driver,
                  rk::Transform* spot) {
  rk::Engine& engine = kart.engine();
  Cart* cart = kart.GetComponent<Cart>();
  // The first of these that exists carries the parts: the given spot, the cart's base, its
  // visuals, then the kart itself.
  rk::Transform& chassis =
      spot ? *spot
           : (cart && cart->cartBase ? cart->cartBase->transform()
                                     : (cart && cart->cartVisuals ? cart->cartVisuals->transform() : kart.transform()));
  PartCache cache;

  rk::MeshRenderer* body = cart ? cart->cartMeshRenderer.Get() : nullptr;
  // A kart that brings its own body renderer keeps it. Otherwise the body is built from the tuning
  // and recorded on the cart, so later users of the cart find it.
  if (!body) {
    body = BuildPart(engine, chassis, looks.body, cache).GetComponent<rk::MeshRenderer>();
    if (cart) cart->cartMeshRenderer = body;
  }
  KartPaint& paint = kart.AddComponent<KartPaint>();
  paint.body = body;
  // The player's palette holds a single colour, so there is nothing to choose between; opponents
  // get the whole list.
  paint.palette = isPlayer ? std::vector<rk::Color>{looks.playerColor} : looks.opponentColors;

  // Stage parts: every named part can be hidden by a later stage.
  KartUpgradeController& upgrades = kart.AddComponent<KartUpgradeController>();
  upgrades.cartMeshRenderer = body;
  std::map<std::string, rk::GameObject*> named;
  // A repeated name leaves only the last part built under it reachable for hiding. Unnamed parts
  // share one entry, which no checked stage can ask for.
  for (const KartPartLook& p : looks.stockParts) named[p.name] = &BuildPart(engine, chassis, p, cache);
  for (std::size_t i = 0; i < looks.stages.size(); ++i) {
    const KartStageLook& stage = looks.stages[i];
    // The stage's position in the list is its key, and the loop that binds the big tailpipes below
    // uses the same number.
    KartUpgrade& upgrade = upgrades.cartUpgrades[static_cast<int>(i)];
    // Throws for an unknown name. FromData has already made sure that each hidden name is a stock
    // part, and those were all built above.
    for (const std::string& name : stage.hides) upgrade.upgradesInactive.push_back(named.at(name));
    for (const KartPartLook& p : stage.parts) {
      rk::GameObject& part = BuildPart(engine, chassis, p, cache);
      upgrade.upgradesActive.push_back(part);
    }
    rk::TexturePtr& texture = cache.stageTextures[i];
    if (!texture) texture = StageTexture(stage, looks.textureSize);
    upgrade.cartTexture = texture;
  }
  // The pipes start small; the first stage with big pipes (and every later one) moves them.
  for (std::size_t i = 0; i < 2; ++i) {
    // Both pipes come from one look, so they share its cached mesh and material and differ only in
    // name and place.
    rk::GameObject& pipe = BuildPart(engine, chassis, looks.tailpipe, cache);
    pipe.name = i == 0 ? "Tailpipe L" : "Tailpipe R";
    pipe.transform().SetLocalPosition(looks.tailpipePositionSmall[i]);
    upgrades.tailpipes.push_back(pipe);
  }
  upgrades.tailpipePositionSmall = looks.tailpipePositionSmall;
  upgrades.tailpipePositionBig = looks.tailpipePositionBig;
  for (std::size_t i = 0; i < looks.stages.size(); ++i)
    if (looks.stages[i].bigTailpipes)
      upgrades.cartUpgrades[static_cast<int>(i)].customUpgradeEvent.Bind(upgrades, &KartUpgradeController::UseBigTailpipes);
  // Comes after the part lists, textures, pipes and events are filled in, so the first stage is
  // set on a complete controller.
  upgrades.SetUpgradeStage(0);

  // The driver: a torso and a head sharing one skinned material, leaning on the "steering" value.
  if (!driver) {
    driver = &engine.CreateObject("Driver", &chassis);
    (void)BuildPart(engine, driver->transform(), looks.driver.torso, cache);
    (void)BuildPart(engine, driver->transform(), looks.driver.head, cache);
  }
  ActorController& actor = driver->AddComponent<ActorController>();
  std::vector<rk::MeshRenderer*> renderers;
  // Gathered from the hierarchy rather than from the parts just built, so a supplied driver is
  // covered by the same code.
  driver->GetComponentsInChildren<rk::MeshRenderer>(renderers, true);
  for (rk::MeshRenderer* r : renderers) actor.actorMeshRenderers.push_back(r);
  if (cache.skins.empty())
    for (const KartLooksTuning::Skin& s : looks.driver.skins) cache.skins.push_back(SkinTexture(s));
  actor.actorSkins = cache.skins;

  // Only the player's driver is given an animator here; an opponent's driver gets its skins and
  // nothing that leans it.
  if (isPlayer) {
    rk::Animator& animator = driver->AddComponent<rk::Animator>();
    rk::Animator::Binding lean;
    lean.parameter = "steering";
    lean.channel = rk::Animator::Channel::LocalRotation;
    // The minus sign turns a positive steering value into a negative turn about z. With
    // leanDegrees at 12, a value of 0.5 gives -6 degrees.
    lean.perUnit = rk::Vec3(0.0f, 0.0f, -looks.driver.leanDegrees);
    animator.bindings.push_back(lean);
    ActorAnimationController& leaning = kart.AddComponent<ActorAnimationController>();
    // Looked up once, at dressing time; a controller added to the kart later is not picked up
    // here.
    leaning.playerCartController = kart.GetComponent<PlayerCartController>();
    leaning.animator = animator;
    leaning.actorTiltSmoothing = looks.driver.actorTiltSmoothing;
    leaning.tiltStrength = looks.driver.tiltStrength;
  }
}

// The same dressing with the looks taken from the game's loaded assets, which must therefore be
// available through the context by now.
void AddKartLooks(rk::GameObject& kart, bool isPlayer, rk::GameObject* driver, rk::Transform* spot) {
  AddKartLooks(kart, isPlayer, GameContext::Of(kart.engine()).assets().kartLooks, driver, spot);
}

}  // namespace game
