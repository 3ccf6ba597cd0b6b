/*
 * Turns a level catalogue into templates that races clone: the level with its road and scenery,
 * the finish, the landing lane and the pad layouts. BuildLevelTemplates reuses a store kept from
 * an earlier race or has BuildTemplatesNow wrap the builders for later use. A builder runs at the
 * first clone, reading the catalogue and one shared palette, so both must outlive the call that
 * set it up. Pieces are placed in their parent's local space, and the track spline comes first
 * because verges and scatter are measured from it. CreateLevelSetup makes the scene objects that
 * use the result.
 */
#include "game/race/LevelContent.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/SplinePositioner.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/core/MeshBuilder.h"
#include "game/core/PartPalette.h"
#include "game/race/Level.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/race/Planet.h"
#include "game/presentation/camera/CameraObstacle.h"
#include "game/track/objects/FinishJumpTrigger.h"
#include "game/track/objects/LandingLane.h"
#include "game/track/objects/LandingPad.h"
#include "game/track/RacingUtilityController.h"

namespace game {

namespace {

using rk::Color;
using rk::GameObject;
using rk::MeshPtr;
using rk::Transform;
using rk::Vec2;
using rk::Vec3;

/// A unit box split into cells of two colours across x (cellsX) and up y (cellsY).
MeshPtr CheckerMesh(int cellsX, int cellsY, const Color& a, const Color& b) {
  // The cells fill the box from -0.5 to 0.5 in x and y and keep its full depth. With cellsX = 4 a
  // cell is 0.25 wide and the first is centred at -0.5 + 0.125 = -0.375. Both counts must be at
  // least 1 to give any cells.
  MeshBuilder m;
  const Vec3 cell(1.0f / static_cast<float>(cellsX), 1.0f / static_cast<float>(cellsY), 1.0f);
  for (int y = 0; y < cellsY; ++y)
    for (int x = 0; x < cellsX; ++x) {
      const Vec3 c(-0.5f + (static_cast<float>(x) + 0.5f) * cell.x, -0.5f + (static_cast<float>(y) + 0.5f) * cell.y, 0);
      m.Box(c, cell, (x + y) % 2 == 0 ? a : b);
    }
  return m.Finish();
}

// Seven-segment strokes for the multiplier written on a pad: bits a..g = top, top-right,
// bottom-right, bottom, bottom-left, top-left, middle.
constexpr int kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

/// "x" and the multiplier's digits lying flat (reading along +x, their tops towards +z), centred
/// on the origin, the whole text `height` tall.
MeshPtr MultiplierLabelMesh(float multiplier, float height, const Color& color) {
  char digits[32];
  // One decimal is kept, and dropped when it is zero: 2.5 is written x2.5, while 3.04 rounds to
  // 3.0 and is written x3. The small tolerance absorbs floating-point error in the division by
  // ten.
  const double rounded = std::round(static_cast<double>(multiplier) * 10.0) / 10.0;
  if (std::fabs(rounded - std::round(rounded)) < 1e-6) std::snprintf(digits, sizeof digits, "x%d", static_cast<int>(std::lround(rounded)));
  else std::snprintf(digits, sizeof digits, "x%.1f", rounded);
  const std::string text(digits);

  const float h = height, w = height * 0.55f, t = height * 0.13f, gap = height * 0.22f, lift = 0.02f;
  // The widths used for centring and for drawing must agree, so both come from here. For "x2" at
  // height h they are 0.44h and 0.55h with a gap of 0.22h between, 1.21h in all, so the text
  // starts at -0.605h.
  auto widthOf = [&](char c) { return c == '.' ? t * 1.5f : c == 'x' ? w * 0.8f : w; };
  float total = 0.0f;
  for (char c : text) total += widthOf(c) + gap;
  // The loop adds a gap after the last character too; left in, it would push the text off centre
  // to the left.
  total -= gap;

  MeshBuilder m;
  float x = -total * 0.5f;
  for (char c : text) {
    const float cw = widthOf(c);
    const float cx = x + cw * 0.5f;
    if (c == 'x') {
      // Two bars crossed at 45 degrees make the x. It stands on the digits' baseline at 0.55 of
      // their height, so its centre is half its own size above the bottom edge.
      const float s = h * 0.55f, len = s * 1.3f;
      m.Box(Vec3(cx, lift, -h * 0.5f + s * 0.5f), Vec3(t, t * 0.5f, len), color, rk::Euler(0, 45, 0));
      m.Box(Vec3(cx, lift, -h * 0.5f + s * 0.5f), Vec3(t, t * 0.5f, len), color, rk::Euler(0, -45, 0));
    } else if (c == '.') {
      m.Box(Vec3(cx, lift, -h * 0.5f + t * 0.5f), Vec3(t, t * 0.5f, t), color);
    } else if (c >= '0' && c <= '9') {
      const int bits = kDigitSegments[c - '0'];
      // These are the strokes' centre lines, set in by half a stroke so that the outer edges stay
      // within the character's width and height.
      const float l = cx - w * 0.5f + t * 0.5f, r = cx + w * 0.5f - t * 0.5f;
      const float top = h * 0.5f - t * 0.5f, mid = 0.0f, bottom = -h * 0.5f + t * 0.5f;
      // An upright covers half the height, centred a quarter of the height above or below the
      // middle, so two of them meet there and make a full side.
      const float horizontalLen = w, verticalLen = h * 0.5f;
      auto horizontal = [&](float z) { m.Box(Vec3(cx, lift, z), Vec3(horizontalLen, t * 0.5f, t), color); };
      auto vertical = [&](float sx, float zc) { m.Box(Vec3(sx, lift, zc), Vec3(t, t * 0.5f, verticalLen), color); };
      if (bits & 0x01) horizontal(top);
      if (bits & 0x02) vertical(r, h * 0.25f);
      if (bits & 0x04) vertical(r, -h * 0.25f);
      if (bits & 0x08) horizontal(bottom);
      if (bits & 0x10) vertical(l, -h * 0.25f);
      if (bits & 0x20) vertical(l, h * 0.25f);
      if (bits & 0x40) horizontal(mid);
    }
    // The step is taken for a character without strokes too, so a minus sign would leave a blank
    // of digit width.
    x += cw + gap;
  }
  return m.Finish();
}

// ---------------------------------------------------------------------------------------------

GameObject& Child(rk::Engine& engine, const std::string& name, Transform& parent) {
  // Makes a template rather than a scene object, so the whole tree under a template root is cloned
  // together.
  return engine.CreateTemplate(name, &parent);
}

void Show(GameObject& object, MeshPtr mesh, rk::MaterialPtr material) {
  object.AddComponent<rk::MeshFilter>().mesh = std::move(mesh);
  object.AddComponent<rk::MeshRenderer>(std::move(material));
}

void Place(GameObject& object, const Vec3& position, const Vec3& euler, const Vec3& scale) {
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalRotation(rk::Euler(euler));
  object.transform().SetLocalScale(scale);
}

GameObject& AddProp(rk::Engine& engine, PartPalette& palette, Transform& parent, const PropData& p) {
  GameObject& o = Child(engine, ObjectName(p.shape), parent);
  Place(o, p.position, p.rotation, p.scale);
  // A checker has its own mesh because its cell counts and colours differ from prop to prop, and
  // its colours sit in the vertices. Other shapes take their mesh from the palette and their
  // colour from the material.
  if (p.shape == PrimitiveShape::Checker) Show(o, CheckerMesh(p.cellsX, p.cellsY, p.color, p.color2), palette.VertexColored(p.emission));
  else Show(o, palette.Mesh(p.shape), palette.Lit(p.color, p.emission));
  // The chase camera keeps out of the box around the prop's mesh.
  if (const rk::MeshFilter* filter = o.GetComponent<rk::MeshFilter>(); filter && filter->mesh && !filter->mesh->positions.empty()) {
    // Starting from a real vertex keeps the origin out of the box when the mesh does not reach it.
    // The box is measured in the mesh's own space, before the object's position, rotation and
    // scale.
    Vec3 lo = filter->mesh->positions.front(), hi = lo;
    for (const Vec3& v : filter->mesh->positions) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    CameraObstacle& obstacle = o.AddComponent<CameraObstacle>();
    obstacle.center = (lo + hi) * 0.5f;
    obstacle.extents = (hi - lo) * 0.5f;
  }
  return o;
}

// Low-discrepancy sequence: even, repeatable spreading of scenery without a random draw (the
// race's random sequence stays the same whichever level is built).
float Halton(int index, int base) {
  // Mirrors the digits of index + 1 in the given base behind the point. Base 2 gives 0.5, 0.25,
  // 0.75 for indices 0, 1, 2. The results stay above 0 and below 1 for indices from 0, and the + 1
  // is what keeps the first from being 0.
  float f = 1.0f, r = 0.0f;
  for (int i = index + 1; i > 0; i /= base) {
    f /= static_cast<float>(base);
    r += f * static_cast<float>(i % base);
  }
  return r;
}

void AddScatter(rk::Engine& engine, PartPalette& palette, Transform& parent, const rk::Spline& spline,
                const ScatterData& s, float roadHalfWidth) {
  for (int i = 0; i < s.count; ++i) {
    // The range is cut into count equal slots with one copy somewhere inside each, so copies
    // neither bunch up nor leave the range. With 4 copies over 0 to 1, the first lands at 0.5 / 4
    // = 0.125 and the second at 1.25 / 4 = 0.3125.
    const float percent = s.range.x + (s.range.y - s.range.x) * (static_cast<float>(i) + Halton(i, 2)) /
                                          static_cast<float>(s.count);
    const rk::SplineSample at = spline.Evaluate(static_cast<double>(percent));
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    // Offset, scale and yaw use bases 3, 5 and 7 beside the 2 above. With one base for all of
    // them, a copy's size and turn would follow from its place along the road.
    const float offset = s.offset.x + (s.offset.y - s.offset.x) * Halton(i, 3);
    // The sideways direction is levelled first, so on a banked road the offset is still a true
    // horizontal distance and the height comes from the track point and s.y alone.
    Vec3 origin = at.position + glm::normalize(Vec3(at.right.x, 0.0f, at.right.z)) * (side * offset);
    origin.y = at.position.y + s.y;
    // Bends bring other stretches of road close: keep every copy clear of all of it.
    const rk::SplineSample nearest = spline.Project(origin);
    const Vec2 d(origin.x - nearest.position.x, origin.z - nearest.position.z);
    // The distance is horizontal, so a stretch of road passing over or under the copy counts as
    // well. With a half width of 5.5 and a clearance of 2, copies nearer than 7.5 to the centre
    // line are dropped. They are not replaced, which makes count an upper limit, and the remaining
    // copies keep their places.
    if (glm::length(d) < roadHalfWidth + s.clearance) continue;

    const float scale = s.scale.x + (s.scale.y - s.scale.x) * Halton(i, 5);
    const rk::Quat yaw = rk::Euler(0.0f, 360.0f * Halton(i, 7), 0.0f);
    for (const PropData& part : s.parts) {
      PropData placed = part;
      // The parts turn and grow about the copy's common origin, so a group of several parts keeps
      // its shape. Scaling the sizes without the offsets would pull it apart or push its parts
      // into each other.
      placed.position = origin + yaw * (part.position * scale);
      placed.scale = part.scale * scale;
      GameObject& o = AddProp(engine, palette, parent, placed);
      // AddProp has set the part's own rotation only. In this order the part is turned first and
      // the copy's yaw comes on top; the other way round, a tilted part would lean in the wrong
      // direction.
      o.transform().SetLocalRotation(yaw * rk::Euler(part.rotation));
    }
  }
}

void AddPlanet(rk::Engine& engine, PartPalette& palette, Transform& parent, const PlanetData& p) {
  GameObject& planet = Child(engine, "Planet", parent);
  planet.transform().SetLocalPosition(p.position);
  Show(planet, rk::Primitives::Sphere(p.radius, 20, 14), palette.Lit(p.color, p.emission));
  Planet& component = planet.AddComponent<Planet>();
  // Set even for a planet without a ring, which then has no child to show.
  component.ringProbability = p.ringProbability;
  if (!p.hasRing) return;
  GameObject& ring = Child(engine, "Ring", planet.transform());  // the first child: shown by chance
  // The small y scale flattens the ring's tube into a band.
  Place(ring, Vec3(0.0f), p.ringRotation, Vec3(1.0f, 0.25f, 1.0f));
  Show(ring, rk::Primitives::Torus(p.ringRadius, p.ringTube, 40, 6), palette.Lit(p.ringColor, p.emission));
}

/// Strips of forgiving ground on both sides of the road between two track percents.
void AddVerge(rk::Engine& engine, PartPalette& palette, Transform& parent, const rk::Spline& spline, const VergeData& v,
              float innerOffset) {
  MeshBuilder m;
  const float length = spline.CalculateLength(v.from, v.to);
  // Strips are cut into pieces of about 4 units so that they follow the bends, with at least two
  // for a short one. A length of 50 gives 12 pieces of about 4.2 units.
  const int steps = std::max(2, static_cast<int>(length / 4.0f));
  for (float side : {-1.0f, 1.0f}) {
    for (int i = 0; i < steps; ++i) {
      // The end of one piece and the start of the next come from the same formula with the same
      // number, so neighbouring pieces meet without a crack.
      const double p0 = v.from + (v.to - v.from) * static_cast<double>(i) / steps;
      const double p1 = v.from + (v.to - v.from) * static_cast<double>(i + 1) / steps;
      const rk::SplineSample a = spline.Evaluate(p0), b = spline.Evaluate(p1);
      const Vec3 down(0.0f, -v.drop, 0.0f);
      // The inner edge lies at innerOffset, which BuildLevel sets to the outer edge of the kerb,
      // and the strip is lowered by the drop. Using the sample's own right vector makes it bank
      // with the road.
      const Vec3 a0 = a.position + a.right * (side * innerOffset) + down;
      const Vec3 a1 = a.position + a.right * (side * (innerOffset + v.width)) + down;
      const Vec3 b0 = b.position + b.right * (side * innerOffset) + down;
      const Vec3 b1 = b.position + b.right * (side * (innerOffset + v.width)) + down;
      m.Quad(a0, a1, b1, b0, Vec3(0, 1, 0), Color(1.0f));
    }
  }
  MeshPtr mesh = m.Finish();
  GameObject& verge = Child(engine, "Verge", parent);
  verge.tag = "OfftrackLegal";
  verge.SetLayer(LevelLayers::kGround);
  // The vertices are white, so the verge's colour comes from the material. Both sides are one
  // mesh, which also serves as the collider.
  Show(verge, mesh, palette.Lit(v.color));
  verge.AddComponent<rk::MeshCollider>(mesh);
}

rk::MaterialPtr SkyMaterial(const SkyData& s) {
  rk::SkyGradient g;
  g.top = s.top;
  g.horizon = s.horizon;
  g.bottom = s.bottom;
  g.exponent = s.exponent;
  g.starDensity = s.starDensity;
  return rk::Material::Sky(g);
}

/// The road, its kerbs and the off-track ground, extruded from the track spline when the level
/// is cloned; the template gives the generated pieces their renderers.
void AddRoad(rk::Engine& engine, PartPalette& palette, GameObject& track, const TrackData& t) {
  // Only settings are stored here. Kerb, road, line and ground colours go to the generator instead
  // of a material, which is why the pieces below use vertex-coloured ones.
  rk::TrackMeshGenerator& generator = track.AddComponent<rk::TrackMeshGenerator>();
  generator.roadWidth = t.roadWidth;
  generator.kerbWidth = t.kerbs.width;
  generator.kerbHeight = t.kerbs.height;
  generator.kerbStripeLength = t.kerbs.stripeLength;
  generator.kerbColor = t.kerbs.colorA;
  generator.kerbAltColor = t.kerbs.colorB;
  generator.roadColor = t.roadColor;
  generator.lineColor = t.lineColor;
  generator.groundColor = t.groundColor;
  generator.groundDepth = t.groundDepth;
  generator.groundWidth = t.groundWidth;
  generator.roadLayer = LevelLayers::kTrack;
  generator.groundLayer = LevelLayers::kGround;
  for (const char* name : {"Road", "Ground"}) {
    GameObject& piece = Child(engine, name, track.transform());
    piece.AddComponent<rk::MeshRenderer>(palette.VertexColored());
  }
}

GameObject& BuildLevel(rk::Engine& engine, PartPalette& palette, const LevelData& data) {
  GameObject& root = engine.CreateTemplate("Level_" + data.name);
  Level& level = root.AddComponent<Level>();

  GameObject& track = Child(engine, "Track", root.transform());
  rk::SplinePath& path = track.AddComponent<rk::SplinePath>();
  // The points must be in place before the spline is read below for the verges and the scatter.
  path.SetPoints(data.track.points);
  level.trackSpline = path;
  AddRoad(engine, palette, track, data.track);

  const rk::Spline& spline = path.localSpline();
  // Half the road plus one kerb: a road of 10 with kerbs of 0.5 gives 5.5. Verges start at this
  // distance and scatter keeps its clearance beyond it.
  const float roadHalfWidth = data.track.roadWidth * 0.5f + data.track.kerbs.width;
  if (!data.verges.empty()) {
    GameObject& verges = Child(engine, "Verges", root.transform());
    for (const VergeData& v : data.verges) AddVerge(engine, palette, verges.transform(), spline, v, roadHalfWidth);
  }

  GameObject& scenery = Child(engine, "Scenery", root.transform());
  for (const PropData& p : data.props) AddProp(engine, palette, scenery.transform(), p);
  for (const ScatterData& s : data.scatter) AddScatter(engine, palette, scenery.transform(), spline, s, roadHalfWidth);
  for (const PlanetData& p : data.planets) AddPlanet(engine, palette, scenery.transform(), p);
  return root;
}

GameObject& BuildFinish(rk::Engine& engine, PartPalette& palette, const LevelData& data) {
  GameObject& root = engine.CreateTemplate("Finish_" + data.name);
  for (const PropData& p : data.finish) AddProp(engine, palette, root.transform(), p);
  return root;
}

/// A slab whose top face is at `top`, centred on (x, z) of `center`.
GameObject& AddSlab(rk::Engine& engine, PartPalette& palette, Transform& parent, const std::string& name,
                    const Vec3& center, float top, const Vec3& size, const Color& color) {
  // The height comes from top alone and center.y is ignored. A slab 1 thick with its top at 0 is
  // centred at -0.5, so changing the thickness moves the underside and never the surface.
  GameObject& o = Child(engine, name, parent);
  o.transform().SetLocalPosition(Vec3(center.x, top - size.y * 0.5f, center.z));
  o.transform().SetLocalScale(size);
  Show(o, palette.Mesh(PrimitiveShape::Box), palette.Lit(color));
  o.AddComponent<rk::BoxCollider>();  // a unit box, scaled with the object
  return o;
}

GameObject& BuildFinishLane(rk::Engine& engine, PartPalette& palette, const LevelData& data) {
  const FinishLaneData& f = data.finishLane;
  GameObject& root = engine.CreateTemplate("FinishLane_" + data.name);
  LandingLane& lane = root.AddComponent<LandingLane>();

  // The kicker at the end of the road is only seen: the jump itself comes from the trigger, and
  // a surface here would end the glide it starts.
  GameObject& ramp = Child(engine, "Ramp", root.transform());
  // Moved back by half its length, the kicker ends at the lane's origin: with a length of 6 it
  // runs from -6 to 0.
  Place(ramp, Vec3(0.0f, 0.0f, -f.rampLength * 0.5f), Vec3(0.0f), Vec3(f.rampWidth, f.rampHeight, f.rampLength));
  Show(ramp, palette.Mesh(PrimitiveShape::Wedge), palette.Lit(f.rampColor));

  GameObject& trigger = Child(engine, "FinishJumpTrigger", root.transform());
  trigger.transform().SetLocalPosition(f.jumpTriggerCenter);
  rk::BoxCollider& volume = trigger.AddComponent<rk::BoxCollider>(f.jumpTriggerSize);
  volume.SetTrigger(true);
  trigger.AddComponent<FinishJumpTrigger>();

  // The slab is placed by its centre, so half the length is added to the start. A start of 20 and
  // a length of 100 give a centre at 70 and ground from 20 to 120.
  GameObject& landing = AddSlab(engine, palette, root.transform(), "LandingGround",
                                Vec3(0.0f, 0.0f, f.landingStart + f.landingLength * 0.5f), f.landingY,
                                Vec3(f.landingWidth, 1.0f, f.landingLength), f.landingColor);
  landing.tag = "Landing";
  landing.SetLayer(LevelLayers::kTrack);

  // outOfBoundsSize is a flat size: its y is the depth along z, not a height.
  GameObject& outOfBounds =
      AddSlab(engine, palette, root.transform(), "OutOfBounds", f.outOfBoundsCenter, f.outOfBoundsY,
              Vec3(f.outOfBoundsSize.x, 1.0f, f.outOfBoundsSize.y), f.outOfBoundsColor);
  outOfBounds.tag = "OutOfBounds";
  outOfBounds.SetLayer(LevelLayers::kGround);
  lane.outOfBounds = outOfBounds;
  lane.fallDepth = f.fallDepth;

  // Left empty here. Pad layouts are templates of their own, so any of them can go under this
  // anchor.
  GameObject& pads = Child(engine, "LandingPads", root.transform());
  pads.transform().SetLocalPosition(f.padAnchor);
  lane.landingPadParent = pads;

  GameObject& target = Child(engine, "LandingTargetMark", root.transform());
  target.transform().SetLocalPosition(f.landingTarget);
  lane.landingTarget = target;
  lane.landingCircleRadius = f.landingCircleRadius;

  if (!f.props.empty()) {
    GameObject& props = Child(engine, "Props", root.transform());
    for (const PropData& p : f.props) AddProp(engine, palette, props.transform(), p);
  }
  return root;
}

GameObject& BuildLandingPads(rk::Engine& engine, PartPalette& palette, const LandingPadLayoutData& layout) {
  // Disc, rim and label all take their height from this thickness.
  constexpr float kPadThickness = 0.3f;
  GameObject& root = engine.CreateTemplate("LandingPads_" + layout.name);
  for (const LandingPadData& p : layout.pads) {
    char name[32];
    // %g drops trailing zeros, so a multiplier of 2 gives LandingPad_x2 and 2.5 gives
    // LandingPad_x2.5.
    std::snprintf(name, sizeof name, "LandingPad_x%g", static_cast<double>(p.multiplier));
    GameObject& pad = Child(engine, name, root.transform());
    pad.tag = "LandingPad";
    pad.SetLayer(LevelLayers::kLandingPad);
    // The disc's top sits just above the layout's origin (the lane's landing ground).
    pad.transform().SetLocalPosition(p.position + Vec3(0.0f, kPadThickness * 0.5f + 0.02f, 0.0f));
    // The radius is built into the mesh and the pad keeps a scale of 1. Scaling a unit disc
    // instead would stretch the rim and the label, which are its children.
    MeshPtr disc = rk::Primitives::Cylinder(p.radius, kPadThickness, 32);
    Show(pad, disc, palette.Lit(p.color, 0.15f));
    pad.AddComponent<rk::MeshCollider>(disc);
    LandingPad& component = pad.AddComponent<LandingPad>();
    component.multiplier = p.multiplier;
    component.color = p.color;

    GameObject& rim = Child(engine, "Rim", pad.transform());
    rim.transform().SetLocalPosition(Vec3(0.0f, kPadThickness * 0.5f, 0.0f));
    rim.transform().SetLocalScale(Vec3(1.0f, 0.4f, 1.0f));
    // The tube is 5% of the radius but at least 0.12, so small pads keep a visible edge: a radius
    // of 2 gets 0.12 and a radius of 4 gets 0.2.
    Show(rim, rk::Primitives::Torus(p.radius, std::max(0.12f, p.radius * 0.05f), 40, 6), palette.Lit(Color(1.0f), 0.2f));

    GameObject& label = Child(engine, "Label", pad.transform());
    label.transform().SetLocalPosition(Vec3(0.0f, kPadThickness * 0.5f, 0.0f));
    // The digits are 0.8 of the radius tall, well inside the disc. Their strokes are centred
    // slightly above its top face, so they stand out of it instead of flickering in the same
    // plane.
    Show(label, MultiplierLabelMesh(p.multiplier, p.radius * 0.8f, Color(1.0f)), palette.VertexColored(0.3f));
  }
  return root;
}

// Fills in the name and the look only; BuildTemplatesNow adds the three templates. Both sky
// materials are made at once for every level, unlike the geometry, which waits for its first
// clone.
PlayableLevel MakePlayable(const LevelData& data) {
  PlayableLevel p;
  p.name = data.name;
  p.supportsGliding = data.supportsGliding;
  p.useSkybox = data.look.useSkybox;
  p.skyboxDay = SkyMaterial(data.look.skyboxDay);
  p.skyboxNight = SkyMaterial(data.look.skyboxNight);
  p.clearColor = data.look.clearColor;
  p.fogEnabled = data.look.fogEnabled;
  p.fogColor = rk::Gradient::TwoColor(data.look.fogColorDay, data.look.fogColorNight);
  p.fogStartDistance = data.look.fogStartDistance;
  p.fogEndDistance = data.look.fogEndDistance;
  return p;
}

/// Holds the level templates built from one catalogue on an object kept across scene loads, so
/// every later race reuses them instead of building them again.
class LevelTemplateStore : public rk::Component {
  RK_COMPONENT(LevelTemplateStore)
 public:
  // Compared by address, so an equal catalogue held elsewhere gets templates of its own.
  const LevelCatalogue* catalogue = nullptr;  ///< not owning: the catalogue outlives the engine's scenes
  std::shared_ptr<const LevelManager> manager;
};

std::shared_ptr<LevelManager> BuildTemplatesNow(rk::Engine& engine, const LevelCatalogue& catalogue);

}  // namespace

std::shared_ptr<LevelManager> BuildLevelTemplates(rk::Engine& engine, const LevelCatalogue& catalogue) {
  // The caller gets its own LevelManager rather than the stored one, so a race that picks another
  // active level set does not change what the next race starts from.
  for (LevelTemplateStore* store : engine.FindObjectsOfType<LevelTemplateStore>())
    if (store->catalogue == &catalogue && store->manager) return std::make_shared<LevelManager>(*store->manager);
  std::shared_ptr<LevelManager> manager = BuildTemplatesNow(engine, catalogue);
  GameObject& holder = engine.CreateObject("LevelTemplates");
  // Without this the holder would go with the scene, and the next race would find no store and set
  // everything up again.
  engine.KeepAcrossLoads(holder);
  LevelTemplateStore& store = holder.AddComponent<LevelTemplateStore>();
  store.catalogue = &catalogue;
  // A copy goes into the store for the same reason as above: the caller is free to change the one
  // it receives.
  store.manager = std::make_shared<LevelManager>(*manager);
  return manager;
}

namespace {

std::shared_ptr<LevelManager> BuildTemplatesNow(rk::Engine& engine, const LevelCatalogue& catalogue) {
  auto manager = std::make_shared<LevelManager>();
  // Props: round shapes cut coarser than on track objects.
  const PartPalette::Detail detail{.cylinderSegments = 14, .coneSegments = 10};
  std::map<std::string, PlayableLevel> built;
  // Each template is built when a race first clones it, so a race builds only its own level,
  // finish, lane and pad layout, and later levels are built as the player reaches them. The
  // catalogue outlives the engine's scenes; one palette serves every level, whenever built.
  rk::Engine* e = &engine;
  // Shared ownership, because the builders below run after this function has returned and each
  // holds on to the palette.
  auto palette = std::make_shared<PartPalette>(detail);
  auto kept = [e](GameObject& made) -> GameObject& {
    e->KeepAcrossLoads(made);  // templates are roots of their own, kept for later races
    return made;
  };
  for (const LevelData& data : catalogue.levels) {
    // The builders capture by value, and capturing data itself would copy the whole level into
    // each of them. The pointer avoids that, but the catalogue's lists must not be resized or
    // moved while a template is still unbuilt. The engine is held through e for the same reason.
    const LevelData* d = &data;
    PlayableLevel level = MakePlayable(data);
    level.level = SharedTemplate([=]() -> GameObject& { return kept(BuildLevel(*e, *palette, *d)); });
    level.finish = SharedTemplate([=]() -> GameObject& { return kept(BuildFinish(*e, *palette, *d)); });
    level.finishLane = SharedTemplate([=]() -> GameObject& { return kept(BuildFinishLane(*e, *palette, *d)); });
    // Levels are keyed by name, so a second level with the same name replaces the first.
    built[data.name] = level;
  }
  for (const LandingPadLayoutData& layout : catalogue.landingPads) {
    const LandingPadLayoutData* l = &layout;
    manager->landingPads.emplace_back([=]() -> GameObject& { return kept(BuildLandingPads(*e, *palette, *l)); });
  }
  // A set may name levels in any order and share them with the other set. A name that is not in
  // the catalogue makes at() throw, so a wrong entry stops the setup here.
  for (const std::string& name : catalogue.defaultLevelSet) manager->DefaultLevelSet.levels.push_back(built.at(name));
  for (const std::string& name : catalogue.alteredLevelSet)
    manager->ABAlteredMapOrderSet.levels.push_back(built.at(name));
  manager->activeLevelSet = manager->DefaultLevelSet;
  return manager;
}

}  // namespace

LevelSetupObjects CreateLevelSetup(rk::Engine& engine, std::shared_ptr<LevelManager> levelManager,
                                   int stagesPerLevel) {
  GameObject& levelObject = engine.CreateObject("LevelController");
  LevelController& level = levelObject.AddComponent<LevelController>();
  level.levelManager = std::move(levelManager);
  level.stagesPerLevel = stagesPerLevel;

  GameObject& utilityObject = engine.CreateObject("RacingUtilityController");
  GameObject& finish = engine.CreateObject("Finish", &utilityObject.transform());
  rk::SplinePositioner& positioner = finish.AddComponent<rk::SplinePositioner>();
  // 1.0 is the end of the track, so the finish stands where the road stops.
  positioner.percent = 1.0;
  GameObject& visuals = engine.CreateObject("FinishVisuals", &finish.transform());
  // Visuals and lane hang under the finish and the landing target under the lane, so moving the
  // finish along the track carries all of them with it.
  GameObject& lane = engine.CreateObject("LandingLane", &finish.transform());
  GameObject& target = engine.CreateObject("LandingTarget", &lane.transform());
  RacingUtilityController& utility = utilityObject.AddComponent<RacingUtilityController>();
  utility.finish = positioner;
  utility.finishVisualsParent = visuals;
  utility.landingLaneParent = lane;

  // The race's one landing target belongs to the level controller; the racing-utility
  // controller takes it from there when it wakes.
  level.landingTarget = target;
  level.racingUtilityController = utility;
  return {level, utility};
}

}  // namespace game
