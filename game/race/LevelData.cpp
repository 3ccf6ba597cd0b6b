/*
 * Reads the level sets, levels and pad layouts from JSON into plain records, and refuses values
 * outside fixed limits before anything is built from them. LevelCatalogue::Load reads the set file
 * first, checks its names, and then loads the files they lead to. Each record's Visit ties file
 * keys to members and their ranges, with rules across fields placed after the fields they compare.
 * A whole level is finally measured against the object and quad budget, which needs the finished
 * lists and track points.
 */
#include "game/race/LevelData.h"

#include <algorithm>

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"

namespace game {

namespace {

// Where things may be placed, in metres: within 20 km of the level's origin, or within 5 km of
// the piece they are given relative to (finish-lane parts, pads).
constexpr rk::FieldRange kWorld{-20000.0f, 20000.0f};
constexpr rk::FieldRange kNear{-5000.0f, 5000.0f};
// Ten full turns either way.
constexpr rk::FieldRange kDegrees{-3600.0f, 3600.0f};
// Negative factors are let through, so a prop may be mirrored.
constexpr rk::FieldRange kScale{-1000.0f, 1000.0f};
// A track is cut into rows of road about a metre apart, so its length bounds the road's mesh.
constexpr std::size_t kMaxTrackPoints = 2000;
// Measured along straight lines from point to point, not along the curve.
constexpr float kMaxTrackLength = 20000.0f;
// What one level may make when it is built: scene objects, and quads of the meshes generated
// for it alone (checkers, verges, planets; the road is bounded by the track's length).
constexpr std::size_t kMaxLevelObjects = 5000;
constexpr std::size_t kMaxLevelQuads = 100000;

// Names from the set file become file paths: only plain stems are accepted, never a path.
bool IsPlainName(const std::string& s) {
  // Dots and slashes are outside the accepted characters, so neither a parent folder nor an
  // extension can be spelt; Load adds ".json" itself.
  if (s.empty() || s.size() > 48) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Points are read straight from the document (a level has hundreds); `node` makes the data
// node of the point only when there is a fault to name.
template <typename NodeOf>
rk::SplinePoint ParsePoint(const nlohmann::json& j, const NodeOf& node) {
  // The roll may be left out and then stays 0. The element types are checked here so that the
  // get<double>() calls below only meet numbers.
  const bool ok = j.is_array() && (j.size() == 3 || j.size() == 4) &&
                  std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_number(); });
  if (!ok) node().Fail("[x, y, z] or [x, y, z, roll]");
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < j.size(); ++i) {
    v[i] = j[i].get<double>();
    const double limit = i < 3 ? kWorld.max : 45.0;
    // Written as a negated in-range test because comparisons with NaN are false, so a NaN would be
    // refused as well.
    if (!(v[i] >= -limit && v[i] <= limit)) {
      const rk::DataNode part = node().Array()[i];
      (void)part.AsFloat();  // names a value that is not a finite float as such
      part.Fail(i < 3 ? "a coordinate within -20000..20000" : "a roll within -45..45 degrees");
    }
  }
  const rk::Vec3 p(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  return rk::SplinePoint(p, static_cast<float>(v[3]));
}

// The track's "points" node: 4 to kMaxTrackPoints points, kMaxTrackLength long at the most.
std::vector<rk::SplinePoint> ParsePoints(const rk::DataNode& pointsNode) {
  std::vector<rk::SplinePoint> out;
  const nlohmann::json& points = pointsNode.json();
  // A curve needs at least 4 points here; the Array call is made only to raise the error in the
  // reader's own wording.
  if (!points.is_array() || points.size() < 4) (void)pointsNode.Array("", 4);  // throws, saying what was expected
  if (points.size() > kMaxTrackPoints)
    pointsNode.Reject("at most " + std::to_string(kMaxTrackPoints) + " points, found " + std::to_string(points.size()));
  out.reserve(points.size());
  // The running sum is tested at every point, so the error names the first point at which the
  // track becomes too long.
  float length = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Captures the index by reference and is called only on a fault, which spares the many good
    // points the cost of building a data node.
    const auto node = [&] { return pointsNode.Array()[i]; };
    out.push_back(ParsePoint(points[i], node));
    if (i == 0) continue;
    length += glm::distance(out[i - 1].position, out[i].position);
    if (length > kMaxTrackLength)
      node().Reject("a track of at most 20000 in length (it is longer by this point: " +
                    std::to_string(static_cast<long long>(length)) + ")");
  }
  return out;
}

/// levelsets.json: the level sets in playing order and the pad layouts, by file stem.
struct LevelSetsData {
  int stagesPerLevel = 5;
  std::vector<std::string> defaultLevelSet;
  std::vector<std::string> alteredLevelSet;
  std::vector<std::string> landingPads;
  void Visit(rk::FieldVisitor& v) {
    // Bounds how many names a list holds: an empty list is refused, so each set has a level to
    // play and there is a pad layout to lay.
    constexpr rk::FieldRange kNames{1.0f, 100.0f};
    v.Field("stagesPerLevel", stagesPerLevel, {1.0f, 1000.0f});
    v.Field("DefaultLevelSet", defaultLevelSet, kNames);
    v.Field("ABAlteredMapOrderSet", alteredLevelSet, kNames);
    v.Field("landingPads", landingPads, kNames);
  }
};

// Every name of the list at `key` must be a plain stem.
void CheckNames(const rk::DataNode& root, const std::string& key) {
  for (const rk::DataNode& n : root.Array(key))
    if (!IsPlainName(n.AsString())) n.Fail("a plain name of lower-case letters, digits, '_' or '-'");
}

// What building the level will make, checked before anything is built.
void CheckBudget(const LevelData& l, const rk::DataNode& root) {
  // Each planet counts as two objects, whether or not it has a ring. Scatter copies are added
  // further down.
  std::size_t objects = l.props.size() + l.finish.size() + l.finishLane.props.size() + 2 * l.planets.size() +
                        l.verges.size();
  std::size_t quads = 0;
  // Only checkers add quads here, one for each cell: an 8 by 8 checker in a scatter of 100 copies
  // adds 6400.
  auto addProps = [&](const std::vector<PropData>& props, std::size_t copies) {
    for (const PropData& p : props)
      if (p.shape == PrimitiveShape::Checker)
        quads += copies * static_cast<std::size_t>(p.cellsX) * static_cast<std::size_t>(p.cellsY);
  };
  addProps(l.props, 1);
  addProps(l.finish, 1);
  addProps(l.finishLane.props, 1);
  for (const ScatterData& s : l.scatter) {
    // A count of 200 with 3 parts makes 600 objects. The reader has already held the count to
    // 0..2000, so the cast cannot meet a negative number.
    objects += static_cast<std::size_t>(s.count) * s.parts.size();
    addProps(s.parts, static_cast<std::size_t>(s.count));
  }
  // This is 280 + 240 = 520 quads for each planet, again whether or not it has a ring.
  quads += l.planets.size() * (20 * 14 + 40 * 6);
  // The length feeds the verge estimate. On a track of 1000, a verge from 0.25 to 0.75 gives 2 *
  // 1000 * 0.5 / 4 = 250, plus 2 for rounding, and twice that for both sides: 504 quads. The rule
  // that "to" lies beyond "from" keeps the value positive before it is cast to an unsigned type.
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

void PropData::Visit(rk::FieldVisitor& v) {
  using enum PrimitiveShape;
  // The shape is read first because it decides which of the later fields the file has to give.
  DescribeShape(v, shape, {Box, Sphere, Cylinder, Cone, Torus, Capsule, Wedge, Checker});
  v.Field("position", position, kWorld);
  v.Optional("rotation", rotation, kDegrees);
  v.Optional("scale", scale, kScale);
  v.Field("color", color);
  v.Optional("emission", emission, {0.0f, 4.0f});
  // The second colour and the cell counts belong to checkers alone, so other shapes stop here. The
  // 64 by 64 limit holds a single checker to 4096 quads.
  if (shape != Checker) return;
  v.Field("color2", color2);
  v.Field("cellsX", cellsX, {1.0f, 64.0f});
  v.Field("cellsY", cellsY, {1.0f, 64.0f});
}

void SkyData::Visit(rk::FieldVisitor& v) {
  v.Field("top", top);
  v.Field("horizon", horizon);
  v.Field("bottom", bottom);
  v.Optional("exponent", exponent, {0.05f, 8.0f});
  v.Optional("starDensity", starDensity, {0.0f, 1.0f});
}

void LookData::Visit(rk::FieldVisitor& v) {
  v.Field("useSkybox", useSkybox);
  v.Record("skyboxDay", skyboxDay);
  v.Record("skyboxNight", skyboxNight);
  v.Field("clearColor", clearColor);
  v.Field("fogEnabled", fogEnabled);
  v.Field("fogColorDay", fogColorDay);
  v.Field("fogColorNight", fogColorNight);
  v.Field("fogStartDistance", fogStartDistance, {0.0f, 5000.0f});
  v.Field("fogEndDistance", fogEndDistance, {1.0f, 10000.0f});
  // Both distances have to be read before they are compared. Equal values are refused too, so the
  // fog has some depth to build up over.
  v.Rule(fogEndDistance > fogStartDistance, "fogEndDistance", "a distance beyond fogStartDistance");
}

void KerbData::Visit(rk::FieldVisitor& v) {
  v.Optional("width", width, {0.0f, 5.0f});
  v.Optional("height", height, {0.0f, 2.0f});
  v.Optional("stripeLength", stripeLength, {0.1f, 50.0f});
  v.Optional("colorA", colorA);
  v.Optional("colorB", colorB);
}

void TrackData::Visit(rk::FieldVisitor& v) {
  // Points take their own parser, which bounds their number and the track's total length as well
  // as each coordinate.
  v.Custom("points", [this](const rk::DataNode& n) { points = ParsePoints(n); });
  v.Field("roadWidth", roadWidth, {2.0f, 40.0f});
  v.OptionalGroup("kerbs", true, [&] { kerbs.Visit(v); });
  v.Optional("roadColor", roadColor);
  v.Optional("lineColor", lineColor);
  v.Field("groundColor", groundColor);
  v.Optional("groundDepth", groundDepth, {0.5f, 100.0f});
  v.Optional("groundWidth", groundWidth, {0.0f, 1000.0f});
}

void VergeData::Visit(rk::FieldVisitor& v) {
  v.Field("from", from, {0.0f, 1.0f});
  v.Field("to", to, {0.0f, 1.0f});
  // Equal ends are refused, so a verge has some length, and CheckBudget relies on the difference
  // being positive.
  v.Rule(to > from, "to", "a track percent beyond \"from\"");
  v.Field("width", width, {0.5f, 50.0f});
  v.Optional("drop", drop, {0.0f, 10.0f});
  v.Optional("color", color);
}

void ScatterData::Visit(rk::FieldVisitor& v) {
  // At least one part is required, while a count of 0 is accepted and adds nothing to the budget.
  v.List("parts", parts, {1.0f});
  v.Field("count", count, {0.0f, 2000.0f});
  v.OptionalSpan("offset", offset, {0.0f, 5000.0f});
  v.OptionalSpan("scale", scale, {0.01f, 100.0f});
  v.OptionalSpan("range", range, {0.0f, 1.0f});
  v.Optional("y", y, kWorld);
  v.Optional("clearance", clearance, {0.0f, 1000.0f});
}

void PlanetData::Visit(rk::FieldVisitor& v) {
  v.Field("position", position, kWorld);
  v.Field("radius", radius, {0.1f, 5000.0f});
  v.Field("color", color);
  v.Optional("emission", emission, {0.0f, 4.0f});
  v.Field("ringProbability", ringProbability, {0.0f, 1.0f});
  v.OptionalGroup("ring", hasRing, [&] {
    // The flag is raised while the group is being read, so a file without a "ring" leaves it as it
    // was.
    hasRing = true;
    // These keys are looked up inside the "ring" group, so its "color" and "radius" do not clash
    // with the planet's own.
    v.Field("color", ringColor);
    v.Field("radius", ringRadius, {0.1f, 10000.0f});
    v.Field("tube", ringTube, {0.01f, 1000.0f});
    v.Optional("rotation", ringRotation, kDegrees);
  });
}

void FinishLaneData::Visit(rk::FieldVisitor& v) {
  v.Group("ramp", [&] {
    v.Field("length", rampLength, {0.5f, 100.0f});
    v.Field("height", rampHeight, {0.0f, 20.0f});
    v.Field("width", rampWidth, {1.0f, 60.0f});
    v.Field("color", rampColor);
  });
  v.Group("jumpTrigger", [&] {
    v.Field("center", jumpTriggerCenter, kNear);
    v.Field("size", jumpTriggerSize, kNear);
    // The range above lets negative numbers through, so this rule narrows all three sides to more
    // than 0.
    v.Rule(glm::all(glm::greaterThan(jumpTriggerSize, rk::Vec3(0.0f))), "size", "a positive size");
  });
  v.Group("landing", [&] {
    v.Field("start", landingStart, {0.0f, 1000.0f});
    v.Field("length", landingLength, {1.0f, 2000.0f});
    v.Field("width", landingWidth, {1.0f, 1000.0f});
    v.Field("y", landingY, {-500.0f, 500.0f});
    v.Field("color", landingColor);
  });
  v.Field("padAnchor", padAnchor, kNear);
  v.Field("landingTarget", landingTarget, kNear);
  v.Field("landingCircleRadius", landingCircleRadius, {0.1f, 500.0f});
  v.Group("outOfBounds", [&] {
    v.Field("size", outOfBoundsSize, kWorld);
    // The size is a flat pair, so its y member holds the extent along z.
    v.Rule(outOfBoundsSize.x > 0.0f && outOfBoundsSize.y > 0.0f, "size", "a positive [x, z] size");
    v.Field("y", outOfBoundsY, {-1000.0f, 1000.0f});
    // Compares with the landing ground's height, so the "landing" group has to be read before this
    // one. With landing at -20, a height of -20 is refused and -21 is accepted.
    v.Rule(outOfBoundsY < landingY, "y", "a height below the landing ground's \"y\"");
    // The file gives [x, z]; the ground's height is "y".
    v.Custom(
        "center",
        [this](const rk::DataNode& n) {
          const rk::Vec2 c = n.AsVec2();
          if (!(c.x >= kWorld.min && c.x <= kWorld.max && c.y >= kWorld.min && c.y <= kWorld.max))
            n.Fail("[x, z] with each part in -20000..20000");
          // The second number of the pair moves to z: [120, -40] becomes (120, 0, -40).
          outOfBoundsCenter = rk::Vec3(c.x, 0.0f, c.y);
        },
        true);
    v.Field("color", outOfBoundsColor);
    v.Optional("fallDepth", fallDepth, {1.0f, 1000.0f});
  });
  v.OptionalList("props", props);
}

void LevelData::Visit(rk::FieldVisitor& v) {
  v.Field("supportsGliding", supportsGliding);
  v.Record("look", look);
  // The track has to be read before the scenery, whose scatter default uses its ground depth: with
  // a depth of 3, a scatter that gives no "y" starts at -3.
  v.Record("track", track);
  v.OptionalList("verges", verges, {0.0f, 32.0f});
  v.OptionalGroup("scenery", true, [&] {
    v.OptionalList("props", props);
    // A copy's origin is on the ground unless the file says otherwise.
    v.OptionalList("scatter", scatter, {}, ScatterData{.y = -track.groundDepth});
    v.OptionalList("planets", planets);
  });
  v.OptionalList("finish", finish);
  v.Record("finishLane", finishLane);
}

void LandingPadData::Visit(rk::FieldVisitor& v) {
  v.Field("position", position, kNear);
  v.Field("radius", radius, {0.2f, 100.0f});
  v.Field("multiplier", multiplier, {0.0f, 1000.0f});
  v.Field("color", color);
}

// An empty layout is refused, and one layout holds at most 64 pads.
void LandingPadLayoutData::Visit(rk::FieldVisitor& v) { v.List("pads", pads, {1.0f, 64.0f}); }

LevelData ParseLevelData(const rk::DataNode& root, const std::string& name) {
  // ReadRecord returns a fresh record, so the name and file are filled in afterwards. The name
  // comes from the caller, not from the document, and is what Find compares.
  LevelData l = rk::ReadRecord<LevelData>(root);
  l.name = name;
  l.file = root.file();
  // Runs once every field has passed its own range, because the limits on single fields still
  // allow too much in total: one scatter of 2000 copies with 3 parts would make 6000 objects
  // against a limit of 5000.
  CheckBudget(l, root);
  return l;
}

LevelData LoadLevelData(const std::filesystem::path& file, const std::string& name) {
  return ParseLevelData(rk::DataFile::Load(file).root(), name);
}

LandingPadLayoutData ParseLandingPadLayout(const rk::DataNode& root, const std::string& name) {
  // Layouts get no budget check; the limit on the pad list is what bounds them.
  LandingPadLayoutData layout = rk::ReadRecord<LandingPadLayoutData>(root);
  layout.name = name;
  layout.file = root.file();
  return layout;
}

LevelCatalogue LevelCatalogue::Load(const std::filesystem::path& assetDir) {
  LevelCatalogue c;
  const rk::DataFile sets = rk::DataFile::Load(assetDir / "levels" / "levelsets.json");
  const rk::DataNode root = sets.root();
  LevelSetsData read = rk::ReadRecord<LevelSetsData>(root);
  // The names are checked before any of them is joined into a path below.
  for (const char* key : {"DefaultLevelSet", "ABAlteredMapOrderSet", "landingPads"}) CheckNames(root, key);
  c.stagesPerLevel = read.stagesPerLevel;
  // Only the two level lists are moved out; the pad names stay in the record for the last loop.
  c.defaultLevelSet = std::move(read.defaultLevelSet);
  c.alteredLevelSet = std::move(read.alteredLevelSet);

  // The names are plain stems; a file linked out of the folder is refused all the same.
  auto fileOf = [&](const char* folder, const std::string& name, const std::string& key) {
    const std::string rel = std::string(folder) + "/" + name + ".json";
    // An empty answer means the path is accepted; otherwise the text goes into the error, which is
    // raised on the list that holds the name.
    const std::string problem = rk::AssetPathProblem(assetDir, rel);
    if (!problem.empty()) root.Child(key).Reject("names of files inside the assets folder (" + rel + ": " + problem + ")");
    return assetDir / rel;
  };
  // A level named in both sets, or twice in one, is loaded once. With sets [a, b] and [b, c] the
  // catalogue holds a, b, c in that order. The key travels with each set so that an error points
  // at the right list.
  for (const auto& [set, key] : {std::pair{&c.defaultLevelSet, "DefaultLevelSet"}, std::pair{&c.alteredLevelSet, "ABAlteredMapOrderSet"}})
    for (const std::string& name : *set)
      if (!c.Find(name)) c.levels.push_back(LoadLevelData(fileOf("levels", name, key), name));
  // Unlike levels, a layout listed twice is loaded twice and keeps both entries, in the order of
  // the file.
  for (const std::string& name : read.landingPads)
    c.landingPads.push_back(
        ParseLandingPadLayout(rk::DataFile::Load(fileOf("landingpads", name, "landingPads")).root(), name));
  return c;
}

// Searches in loading order and gives null for an unknown name, which Load uses to tell what it
// still has to read. The pointer leads into the catalogue's own list, so adding levels can
// invalidate it.
const LevelData* LevelCatalogue::Find(const std::string& name) const {
  for (const LevelData& l : levels)
    if (l.name == name) return &l;
  return nullptr;
}

}  // namespace game
