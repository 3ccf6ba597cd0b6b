#include "game/race/LevelData.h"

#include <algorithm>
#include <optional>

#include "engine/core/Data.h"

namespace game {

namespace {

// How far from the level's origin anything may be placed, in metres.
constexpr float kWorld = 20000.0f;
// Positions given relative to a piece (finish-lane parts, pads) stay near it.
constexpr float kNear = 5000.0f;
constexpr float kMaxDegrees = 3600.0f;
constexpr float kMaxScale = 1000.0f;
// A track is cut into rows of road about a metre apart, so its length bounds the road's mesh.
constexpr std::size_t kMaxTrackPoints = 2000;
constexpr float kMaxTrackLength = 20000.0f;
// What one level may make when it is built: scene objects, and quads of the meshes generated
// for it alone (checkers, verges, planets; the road is bounded by the track's length).
constexpr std::size_t kMaxLevelObjects = 5000;
constexpr std::size_t kMaxLevelQuads = 100000;
constexpr std::size_t kMaxVerges = 32;
constexpr std::size_t kMaxSetLevels = 100;
constexpr std::size_t kMaxPads = 64;

// Names from the set file become file paths: only plain stems are accepted, never a path.
bool IsPlainName(const std::string& s) {
  if (s.empty() || s.size() > 48) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string NameAt(const rk::DataNode& n) {
  const std::string s = n.AsString();
  if (!IsPlainName(s)) n.Fail("a plain name of lower-case letters, digits, '_' or '-'");
  return s;
}

float FloatIn(const rk::DataNode& n, const std::string& key, float fallback, float min, float max) {
  if (!n.Has(key)) return fallback;
  return n.Float(key, min, max);
}

PropData ParseProp(const rk::DataNode& n) {
  PropData p;
  using enum PrimitiveShape;
  p.shape = ShapeField(n, {Box, Sphere, Cylinder, Cone, Torus, Capsule, Wedge, Checker});
  p.position = n.Vec3Field("position", -kWorld, kWorld);
  p.rotation = n.Vec3Or("rotation", rk::Vec3(0.0f), -kMaxDegrees, kMaxDegrees);
  p.scale = n.Vec3Or("scale", rk::Vec3(1.0f), -kMaxScale, kMaxScale);
  p.color = n.Color("color");
  p.emission = FloatIn(n, "emission", 0.0f, 0.0f, 4.0f);
  if (p.shape == PrimitiveShape::Checker) {
    p.color2 = n.Color("color2");
    p.cellsX = n.Int("cellsX", 1, 64);
    p.cellsY = n.Int("cellsY", 1, 64);
  }
  return p;
}

std::vector<PropData> ParseProps(const rk::DataNode& n, const std::string& key) {
  std::vector<PropData> out;
  if (!n.Has(key)) return out;
  for (const rk::DataNode& p : n.Array(key)) out.push_back(ParseProp(p));
  return out;
}

SkyData ParseSky(const rk::DataNode& n) {
  SkyData s;
  s.top = n.Color("top");
  s.horizon = n.Color("horizon");
  s.bottom = n.Color("bottom");
  s.exponent = FloatIn(n, "exponent", s.exponent, 0.05f, 8.0f);
  s.starDensity = FloatIn(n, "starDensity", 0.0f, 0.0f, 1.0f);
  return s;
}

LookData ParseLook(const rk::DataNode& n) {
  LookData l;
  l.useSkybox = n.Bool("useSkybox");
  l.skyboxDay = ParseSky(n.Child("skyboxDay"));
  l.skyboxNight = ParseSky(n.Child("skyboxNight"));
  l.clearColor = n.Color("clearColor");
  l.fogEnabled = n.Bool("fogEnabled");
  l.fogColorDay = n.Color("fogColorDay");
  l.fogColorNight = n.Color("fogColorNight");
  l.fogStartDistance = n.Float("fogStartDistance", 0.0f, 5000.0f);
  l.fogEndDistance = n.Float("fogEndDistance", 1.0f, 10000.0f);
  if (l.fogEndDistance <= l.fogStartDistance) n.Child("fogEndDistance").Fail("a distance beyond fogStartDistance");
  return l;
}

// Points are read straight from the document (a level has hundreds); `node` makes the data
// node of the point only when there is a fault to name.
template <typename NodeOf>
rk::SplinePoint ParsePoint(const nlohmann::json& j, const NodeOf& node) {
  const bool ok = j.is_array() && (j.size() == 3 || j.size() == 4) &&
                  std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_number(); });
  if (!ok) node().Fail("[x, y, z] or [x, y, z, roll]");
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < j.size(); ++i) {
    v[i] = j[i].get<double>();
    const double limit = i < 3 ? kWorld : 45.0;
    if (!(v[i] >= -limit && v[i] <= limit)) {
      const rk::DataNode part = node().Array()[i];
      (void)part.AsFloat();  // names a value that is not a finite float as such
      part.Fail(i < 3 ? "a coordinate within -20000..20000" : "a roll within -45..45 degrees");
    }
  }
  const rk::Vec3 p(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  return rk::SplinePoint(p, static_cast<float>(v[3]));
}

TrackData ParseTrack(const rk::DataNode& n) {
  TrackData t;
  const rk::DataNode pointsNode = n.Child("points");
  const nlohmann::json& points = pointsNode.json();
  if (!points.is_array() || points.size() < 4) (void)n.Array("points", 4);  // throws, saying what was expected
  if (points.size() > kMaxTrackPoints)
    pointsNode.Reject("at most " + std::to_string(kMaxTrackPoints) + " points, found " + std::to_string(points.size()));
  t.points.reserve(points.size());
  float length = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto node = [&] { return pointsNode.Array()[i]; };
    t.points.push_back(ParsePoint(points[i], node));
    if (i == 0) continue;
    length += glm::distance(t.points[i - 1].position, t.points[i].position);
    if (length > kMaxTrackLength)
      node().Reject("a track of at most 20000 in length (it is longer by this point: " +
                    std::to_string(static_cast<long long>(length)) + ")");
  }
  t.roadWidth = n.Float("roadWidth", 2.0f, 40.0f);
  if (auto k = n.Optional("kerbs")) {
    t.kerbs.width = FloatIn(*k, "width", t.kerbs.width, 0.0f, 5.0f);
    t.kerbs.height = FloatIn(*k, "height", t.kerbs.height, 0.0f, 2.0f);
    t.kerbs.stripeLength = FloatIn(*k, "stripeLength", t.kerbs.stripeLength, 0.1f, 50.0f);
    t.kerbs.colorA = k->ColorOr("colorA", t.kerbs.colorA);
    t.kerbs.colorB = k->ColorOr("colorB", t.kerbs.colorB);
  }
  t.roadColor = n.ColorOr("roadColor", t.roadColor);
  t.lineColor = n.ColorOr("lineColor", t.lineColor);
  t.groundColor = n.Color("groundColor");
  t.groundDepth = FloatIn(n, "groundDepth", t.groundDepth, 0.5f, 100.0f);
  t.groundWidth = FloatIn(n, "groundWidth", t.groundWidth, 0.0f, 1000.0f);
  return t;
}

VergeData ParseVerge(const rk::DataNode& n) {
  VergeData v;
  v.from = n.Float("from", 0.0f, 1.0f);
  v.to = n.Float("to", 0.0f, 1.0f);
  if (v.to <= v.from) n.Child("to").Fail("a track percent beyond \"from\"");
  v.width = n.Float("width", 0.5f, 50.0f);
  v.drop = FloatIn(n, "drop", v.drop, 0.0f, 10.0f);
  v.color = n.ColorOr("color", v.color);
  return v;
}

ScatterData ParseScatter(const rk::DataNode& n, float groundY) {
  ScatterData s;
  for (const rk::DataNode& p : n.Array("parts", 1)) s.parts.push_back(ParseProp(p));
  s.count = n.Int("count", 0, 2000);
  s.offset = n.RangeOr("offset", s.offset, 0.0f, 5000.0f);
  s.scale = n.RangeOr("scale", s.scale, 0.01f, 100.0f);
  s.range = n.RangeOr("range", s.range, 0.0f, 1.0f);
  s.y = FloatIn(n, "y", groundY, -kWorld, kWorld);
  s.clearance = FloatIn(n, "clearance", s.clearance, 0.0f, 1000.0f);
  return s;
}

PlanetData ParsePlanet(const rk::DataNode& n) {
  PlanetData p;
  p.position = n.Vec3Field("position", -kWorld, kWorld);
  p.radius = n.Float("radius", 0.1f, 5000.0f);
  p.color = n.Color("color");
  p.emission = FloatIn(n, "emission", 0.0f, 0.0f, 4.0f);
  p.ringProbability = n.Float("ringProbability", 0.0f, 1.0f);
  if (auto r = n.Optional("ring")) {
    p.hasRing = true;
    p.ringColor = r->Color("color");
    p.ringRadius = r->Float("radius", 0.1f, 10000.0f);
    p.ringTube = r->Float("tube", 0.01f, 1000.0f);
    p.ringRotation = r->Vec3Or("rotation", rk::Vec3(0.0f), -kMaxDegrees, kMaxDegrees);
  }
  return p;
}

FinishLaneData ParseFinishLane(const rk::DataNode& n) {
  FinishLaneData f;
  const rk::DataNode ramp = n.Child("ramp");
  f.rampLength = ramp.Float("length", 0.5f, 100.0f);
  f.rampHeight = ramp.Float("height", 0.0f, 20.0f);
  f.rampWidth = ramp.Float("width", 1.0f, 60.0f);
  f.rampColor = ramp.Color("color");
  const rk::DataNode trigger = n.Child("jumpTrigger");
  f.jumpTriggerCenter = trigger.Vec3Field("center", -kNear, kNear);
  f.jumpTriggerSize = trigger.Vec3Field("size", -kNear, kNear);
  if (glm::any(glm::lessThanEqual(f.jumpTriggerSize, rk::Vec3(0.0f)))) trigger.Child("size").Fail("a positive size");
  const rk::DataNode landing = n.Child("landing");
  f.landingStart = landing.Float("start", 0.0f, 1000.0f);
  f.landingLength = landing.Float("length", 1.0f, 2000.0f);
  f.landingWidth = landing.Float("width", 1.0f, 1000.0f);
  f.landingY = landing.Float("y", -500.0f, 500.0f);
  f.landingColor = landing.Color("color");
  f.padAnchor = n.Vec3Field("padAnchor", -kNear, kNear);
  f.landingTarget = n.Vec3Field("landingTarget", -kNear, kNear);
  f.landingCircleRadius = n.Float("landingCircleRadius", 0.1f, 500.0f);
  const rk::DataNode oob = n.Child("outOfBounds");
  f.outOfBoundsSize = oob.Vec2Field("size", -kWorld, kWorld);
  if (f.outOfBoundsSize.x <= 0.0f || f.outOfBoundsSize.y <= 0.0f) oob.Child("size").Fail("a positive [x, z] size");
  f.outOfBoundsY = oob.Float("y", -1000.0f, 1000.0f);
  if (f.outOfBoundsY >= f.landingY) oob.Child("y").Fail("a height below the landing ground's \"y\"");
  if (oob.Has("center")) {
    const rk::Vec2 c = oob.Vec2Field("center", -kWorld, kWorld);
    f.outOfBoundsCenter = rk::Vec3(c.x, 0.0f, c.y);
  }
  f.outOfBoundsColor = oob.Color("color");
  if (oob.Has("fallDepth")) f.fallDepth = oob.Float("fallDepth", 1.0f, 1000.0f);
  f.props = ParseProps(n, "props");
  return f;
}

LandingPadData ParsePad(const rk::DataNode& n) {
  LandingPadData p;
  p.position = n.Vec3Field("position", -kNear, kNear);
  p.radius = n.Float("radius", 0.2f, 100.0f);
  p.multiplier = n.Float("multiplier", 0.0f, 1000.0f);
  p.color = n.Color("color");
  return p;
}

std::vector<std::string> ParseSet(const rk::DataNode& root, const std::string& key) {
  std::vector<std::string> names;
  const std::vector<rk::DataNode> entries = root.Array(key, 1);
  if (entries.size() > kMaxSetLevels) root.Child(key).Reject("at most " + std::to_string(kMaxSetLevels) + " names");
  for (const rk::DataNode& n : entries) names.push_back(NameAt(n));
  return names;
}

// What building the level will make, checked before anything is built.
void CheckBudget(const LevelData& l, const rk::DataNode& root) {
  std::size_t objects = l.props.size() + l.finish.size() + l.finishLane.props.size() + 2 * l.planets.size() +
                        l.verges.size();
  std::size_t quads = 0;
  auto addProps = [&](const std::vector<PropData>& props, std::size_t copies) {
    for (const PropData& p : props)
      if (p.shape == PrimitiveShape::Checker)
        quads += copies * static_cast<std::size_t>(p.cellsX) * static_cast<std::size_t>(p.cellsY);
  };
  addProps(l.props, 1);
  addProps(l.finish, 1);
  addProps(l.finishLane.props, 1);
  for (const ScatterData& s : l.scatter) {
    objects += static_cast<std::size_t>(s.count) * s.parts.size();
    addProps(s.parts, static_cast<std::size_t>(s.count));
  }
  quads += l.planets.size() * (20 * 14 + 40 * 6);
  float trackLength = 0.0f;
  for (std::size_t i = 1; i < l.track.points.size(); ++i)
    trackLength += glm::distance(l.track.points[i - 1].position, l.track.points[i].position);
  // A verge is cut every 4 metres on both sides; the curve can run up to about twice the
  // straight line between its points.
  for (const VergeData& v : l.verges)
    quads += 2 * (static_cast<std::size_t>(2.0f * trackLength * (v.to - v.from) / 4.0f) + 2);
  if (objects > kMaxLevelObjects)
    root.Reject("a level that makes at most " + std::to_string(kMaxLevelObjects) + " objects (this one makes " +
              std::to_string(objects) + ")");
  if (quads > kMaxLevelQuads)
    root.Reject("a level whose generated meshes hold at most " + std::to_string(kMaxLevelQuads) + " quads (this one holds " +
              std::to_string(quads) + ")");
}

}  // namespace

LevelData ParseLevelData(const rk::DataNode& root, const std::string& name) {
  LevelData l;
  l.name = name;
  l.file = root.file();
  l.supportsGliding = root.Bool("supportsGliding");
  l.look = ParseLook(root.Child("look"));
  l.track = ParseTrack(root.Child("track"));
  if (root.Has("verges")) {
    const std::vector<rk::DataNode> verges = root.Array("verges");
    if (verges.size() > kMaxVerges) root.Child("verges").Reject("at most " + std::to_string(kMaxVerges) + " verges");
    for (const rk::DataNode& v : verges) l.verges.push_back(ParseVerge(v));
  }
  if (auto s = root.Optional("scenery")) {
    l.props = ParseProps(*s, "props");
    if (s->Has("scatter"))
      for (const rk::DataNode& n : s->Array("scatter")) l.scatter.push_back(ParseScatter(n, -l.track.groundDepth));
    if (s->Has("planets"))
      for (const rk::DataNode& n : s->Array("planets")) l.planets.push_back(ParsePlanet(n));
  }
  l.finish = ParseProps(root, "finish");
  l.finishLane = ParseFinishLane(root.Child("finishLane"));
  CheckBudget(l, root);
  return l;
}

LevelData LoadLevelData(const std::filesystem::path& file, const std::string& name) {
  const rk::DataFile data = rk::DataFile::Load(file);
  LevelData level = ParseLevelData(data.root(), name);
  data.RefuseUnread();
  return level;
}

LandingPadLayoutData ParseLandingPadLayout(const rk::DataNode& root, const std::string& name) {
  LandingPadLayoutData layout;
  layout.name = name;
  layout.file = root.file();
  const std::vector<rk::DataNode> pads = root.Array("pads", 1);
  if (pads.size() > kMaxPads) root.Child("pads").Reject("at most " + std::to_string(kMaxPads) + " pads");
  for (const rk::DataNode& p : pads) layout.pads.push_back(ParsePad(p));
  return layout;
}

LevelCatalogue LevelCatalogue::Load(const std::filesystem::path& assetDir) {
  LevelCatalogue c;
  const rk::DataFile sets = rk::DataFile::Load(assetDir / "levels" / "levelsets.json");
  const rk::DataNode root = sets.root();
  c.stagesPerLevel = root.Int("stagesPerLevel", 1, 1000);
  c.defaultLevelSet = ParseSet(root, "DefaultLevelSet");
  c.alteredLevelSet = ParseSet(root, "ABAlteredMapOrderSet");
  std::vector<std::string> layouts;
  const std::vector<rk::DataNode> layoutNames = root.Array("landingPads", 1);
  if (layoutNames.size() > kMaxSetLevels) root.Child("landingPads").Reject("at most " + std::to_string(kMaxSetLevels) + " names");
  for (const rk::DataNode& n : layoutNames) layouts.push_back(NameAt(n));

  // The names are plain stems; a file linked out of the folder is refused all the same.
  auto fileOf = [&](const char* folder, const std::string& name, const std::string& key) {
    const std::string rel = std::string(folder) + "/" + name + ".json";
    const std::string problem = rk::AssetPathProblem(assetDir, rel);
    if (!problem.empty()) root.Child(key).Reject("names of files inside the assets folder (" + rel + ": " + problem + ")");
    return assetDir / rel;
  };
  for (const auto& [set, key] : {std::pair{&c.defaultLevelSet, "DefaultLevelSet"}, std::pair{&c.alteredLevelSet, "ABAlteredMapOrderSet"}})
    for (const std::string& name : *set)
      if (!c.Find(name)) c.levels.push_back(LoadLevelData(fileOf("levels", name, key), name));
  for (const std::string& name : layouts) {
    const rk::DataFile f = rk::DataFile::Load(fileOf("landingpads", name, "landingPads"));
    c.landingPads.push_back(ParseLandingPadLayout(f.root(), name));
    f.RefuseUnread();
  }
  sets.RefuseUnread();
  return c;
}

const LevelData* LevelCatalogue::Find(const std::string& name) const {
  for (const LevelData& l : levels)
    if (l.name == name) return &l;
  return nullptr;
}

}  // namespace game
