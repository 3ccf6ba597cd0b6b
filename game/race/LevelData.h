#pragma once
// The authored levels as data: assets/levels/levelsets.json names the level sets and the
// landing-pad layouts; each level is assets/levels/<name>.json and each layout
// assets/landingpads/<name>.json. Everything is read and checked at start-up; a bad file throws
// rk::DataError naming the file, the field path and what was expected. Each record's Visit
// describes its fields in the file (name, type, range; its declaration gives the default), and
// reading and checking walk that description (rk::ReadFields). Positions lie within
// 20 km of the level's origin; a track has at most 2,000 points and 20 km of length; one level
// makes at most 5,000 objects and 100,000 quads of generated mesh, so no file can make the
// build run away.
//
//   levelsets.json  { "stagesPerLevel": 5, "DefaultLevelSet": ["meadow", ...],
//                     "ABAlteredMapOrderSet": [...], "landingPads": ["ladder", ...] }
//   <level>.json    { "supportsGliding", "look": {useSkybox, skyboxDay/Night: {top, horizon, bottom,
//                     exponent?, starDensity?}, clearColor, fogEnabled, fogColorDay/Night,
//                     fogStartDistance, fogEndDistance},
//                     "track": {points: [[x, y, z(, roll)], ...], roadWidth, kerbs?, roadColor?,
//                     lineColor?, groundColor, groundDepth?, groundWidth?},
//                     "verges"?: [{from, to, width, drop?, color?}],
//                     "scenery"?: {props?: [prop], scatter?: [{parts: [prop], count, offset?,
//                     scale?, range?, y?, clearance?}], planets?: [{position, radius, color,
//                     ringProbability, ring?: {color, radius, tube, rotation?}}]},
//                     "finish"?: [prop],            (in the finish's frame, see FinishLaneData)
//                     "finishLane": {ramp, jumpTrigger, landing, padAnchor, landingTarget,
//                     landingCircleRadius, outOfBounds, props?} }
//   prop            { "shape": box|sphere|cylinder|cone|torus|capsule|wedge|checker, "position",
//                     "rotation"?, "scale"?, "color", "emission"?, checker: "color2", "cellsX", "cellsY" }
//   <layout>.json   { "pads": [{position, radius, multiplier, color}] }   (relative to padAnchor)
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Math.h"
#include "engine/spline/SplinePoint.h"
#include "game/core/PrimitiveShape.h"

namespace rk {
class DataNode;
class FieldVisitor;
}

namespace game {

/// One low-poly piece of scenery: a unit shape placed, turned and scaled.
struct PropData {
  PrimitiveShape shape = PrimitiveShape::Box;  ///< any shape; sizes come from the scale
  rk::Vec3 position{0.0f};
  rk::Vec3 rotation{0.0f};  ///< Euler degrees
  rk::Vec3 scale{1.0f};
  rk::Color color{1.0f};
  float emission = 0.0f;          ///< glow for night levels (neon)
  rk::Color color2{0.0f, 0.0f, 0.0f, 1.0f};  ///< checker: the second colour
  int cellsX = 8, cellsY = 2;     ///< checker: cells across and up
  void Visit(rk::FieldVisitor& v);
};

/// Copies of a small group of parts spread along both sides of the track.
struct ScatterData {
  std::vector<PropData> parts;  ///< relative to each copy's origin (on the ground)
  int count = 0;
  rk::Vec2 offset{14.0f, 60.0f};  ///< distance from the road's centre line, min..max
  rk::Vec2 scale{1.0f, 1.0f};     ///< uniform size factor, min..max
  rk::Vec2 range{0.0f, 1.0f};     ///< track percents covered
  float y = -8.0f;  ///< height of each copy's origin relative to the road there (default: on the ground)
  float clearance = 3.0f;         ///< kept free between any part of the road and a copy's origin
  void Visit(rk::FieldVisitor& v);
};

/// A planet of the scenery, its ring shown by chance each race.
struct PlanetData {
  rk::Vec3 position{0.0f};
  float radius = 20.0f;
  rk::Color color{1.0f};
  float emission = 0.0f;
  bool hasRing = false;
  rk::Color ringColor{1.0f};
  float ringRadius = 30.0f;
  float ringTube = 2.0f;
  rk::Vec3 ringRotation{0.0f};  ///< Euler degrees of the ring's tilt
  float ringProbability = 0.5f;
  void Visit(rk::FieldVisitor& v);
};

/// A sky as the renderer draws it: a vertical gradient with optional stars.
struct SkyData {
  rk::Color top{0.42f, 0.68f, 0.98f, 1.0f};
  rk::Color horizon{0.93f, 0.96f, 1.0f, 1.0f};
  rk::Color bottom{0.80f, 0.86f, 0.92f, 1.0f};
  float exponent = 0.6f;
  float starDensity = 0.0f;  ///< 0: no stars
  void Visit(rk::FieldVisitor& v);
};

struct LookData {
  bool useSkybox = true;
  SkyData skyboxDay;
  SkyData skyboxNight;
  rk::Color clearColor{0.36f, 0.55f, 0.80f, 1.0f};
  bool fogEnabled = true;
  rk::Color fogColorDay{0.85f, 0.90f, 0.96f, 1.0f};
  rk::Color fogColorNight{0.20f, 0.18f, 0.35f, 1.0f};
  float fogStartDistance = 60.0f;
  float fogEndDistance = 320.0f;
  void Visit(rk::FieldVisitor& v);
};

struct KerbData {
  float width = 0.8f;
  float height = 0.06f;  ///< at the kerb's outer edge; low enough for karts to ride over
  float stripeLength = 2.0f;
  rk::Color colorA{0.88f, 0.19f, 0.19f, 1.0f};
  rk::Color colorB{1.0f};
  void Visit(rk::FieldVisitor& v);
};

struct TrackData {
  std::vector<rk::SplinePoint> points;  ///< in the level's space; [x, y, z] or [x, y, z, roll]
  float roadWidth = 10.0f;
  KerbData kerbs;
  rk::Color roadColor{0.22f, 0.23f, 0.27f, 1.0f};
  rk::Color lineColor{1.0f};  ///< edge lines
  rk::Color groundColor{0.45f, 0.75f, 0.35f, 1.0f};
  float groundDepth = 8.0f;   ///< how far the off-track ground lies below the road
  float groundWidth = 90.0f;  ///< off-track ground on each side of the road's centre line
  void Visit(rk::FieldVisitor& v);
};

/// Off-track ground beside the road that may be touched ("OfftrackLegal").
struct VergeData {
  float from = 0.0f, to = 1.0f;  ///< track percents
  float width = 4.0f;            ///< beyond the kerbs, each side
  float drop = 0.4f;             ///< below the road surface
  rk::Color color{0.55f, 0.80f, 0.40f, 1.0f};
  void Visit(rk::FieldVisitor& v);
};

/// The pieces beyond the end of the road, in the finish's frame: origin at the road's end,
/// +z straight on along the track's last heading, y up.
struct FinishLaneData {
  // The kicker at the end of the road (ends at z = 0).
  float rampLength = 8.0f;
  float rampHeight = 1.2f;
  float rampWidth = 10.0f;
  rk::Color rampColor{1.0f, 0.8f, 0.1f, 1.0f};
  // The volume that sends karts into their final jump.
  rk::Vec3 jumpTriggerCenter{0.0f, 2.0f, -10.0f};
  rk::Vec3 jumpTriggerSize{16.0f, 8.0f, 3.0f};
  // The landing ground ("Landing"): a slab whose top is at landingY.
  float landingStart = 20.0f;
  float landingLength = 110.0f;
  float landingWidth = 36.0f;
  float landingY = -4.0f;
  rk::Color landingColor{0.9f, 0.9f, 0.9f, 1.0f};
  rk::Vec3 padAnchor{0.0f, -4.0f, 20.0f};  ///< where a pad layout's origin goes
  rk::Vec3 landingTarget{0.0f, -4.0f, 75.0f};
  float landingCircleRadius = 12.0f;
  // Ground beyond and around the landing area where a kart is lost ("OutOfBounds").
  rk::Vec2 outOfBoundsSize{500.0f, 500.0f};
  float outOfBoundsY = -12.0f;
  rk::Vec3 outOfBoundsCenter{0.0f, 0.0f, 60.0f};  ///< x and z of its centre; y is outOfBoundsY
  rk::Color outOfBoundsColor{0.3f, 0.3f, 0.35f, 1.0f};
  /// How far below the lowest ground (the track's or the out-of-bounds ground) a kart has fallen
  /// out of the world: it is then out of the race, as if it had come down out of bounds.
  float fallDepth = 30.0f;
  std::vector<PropData> props;  ///< decoration along the lane
  void Visit(rk::FieldVisitor& v);
};

struct LevelData {
  std::string name;  ///< the level's file stem
  std::string file;  ///< the file it was read from, for messages
  bool supportsGliding = true;
  LookData look;
  TrackData track;
  std::vector<VergeData> verges;
  std::vector<PropData> props;
  std::vector<ScatterData> scatter;
  std::vector<PlanetData> planets;
  std::vector<PropData> finish;  ///< the finish visuals, in the finish's frame
  FinishLaneData finishLane;
  void Visit(rk::FieldVisitor& v);
};

struct LandingPadData {
  rk::Vec3 position{0.0f};  ///< relative to the lane's pad anchor: x sideways, z on
  float radius = 4.0f;
  float multiplier = 1.0f;
  rk::Color color{1.0f};
  void Visit(rk::FieldVisitor& v);
};

struct LandingPadLayoutData {
  std::string name;
  std::string file;
  std::vector<LandingPadData> pads;
  void Visit(rk::FieldVisitor& v);
};

struct LevelCatalogue {
  int stagesPerLevel = 5;
  std::vector<LevelData> levels;            ///< every level named by a set, each once
  std::vector<std::string> defaultLevelSet;  ///< level names in playing order
  std::vector<std::string> alteredLevelSet;  ///< the "AlteredMapOrder" cohort's order
  std::vector<LandingPadLayoutData> landingPads;

  /// Reads assets/levels/levelsets.json and every file it names under `assetDir`.
  [[nodiscard]] static LevelCatalogue Load(const std::filesystem::path& assetDir);
  /// The level of that name, or null.
  [[nodiscard]] const LevelData* Find(const std::string& name) const;
};

/// Reads one level file (exposed for tests and tools).
[[nodiscard]] LevelData LoadLevelData(const std::filesystem::path& file, const std::string& name);
[[nodiscard]] LevelData ParseLevelData(const rk::DataNode& root, const std::string& name);
[[nodiscard]] LandingPadLayoutData ParseLandingPadLayout(const rk::DataNode& root, const std::string& name);

}  // namespace game
