// The level builder: a level file parsed as the game parses it, then its track spline and road
// meshes built the way a race builds them.
#include <cstddef>
#include <cstdint>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "fuzz/FuzzSupport.h"
#include "game/race/LevelData.h"

// Only parsing may refuse the input. The steps after it stand outside the try block, so an
// exception from building or sampling an accepted level escapes and ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::LevelData level;
  try {
    level = game::ParseLevelData(rk::DataFile::Parse(fuzz::Text(data, size), "fuzz.json").root(), "fuzz");
  } catch (const rk::DataError&) {
    return 0;
  }
  rk::Engine engine;
  rk::GameObject& track = engine.CreateObject("Track");
  rk::SplinePath& path = track.AddComponent<rk::SplinePath>();
  // The points must be in place before Build and the spline queries below.
  path.SetPoints(level.track.points);
  rk::TrackMeshGenerator& generator = track.AddComponent<rk::TrackMeshGenerator>();
  const game::TrackData& t = level.track;
  generator.roadWidth = t.roadWidth;
  generator.kerbWidth = t.kerbs.width;
  generator.kerbHeight = t.kerbs.height;
  generator.kerbStripeLength = t.kerbs.stripeLength;
  generator.groundDepth = t.groundDepth;
  generator.groundWidth = t.groundWidth;
  generator.buildOnStart = false;
  generator.Build();
  const rk::Spline& spline = path.localSpline();
  // 0.125 is exact in binary, so p reaches 1.0 without rounding and both ends are among the nine
  // samples.
  for (double p = 0.0; p <= 1.0; p += 0.125) {
    const rk::SplineSample s = spline.Evaluate(p);
    (void)spline.Project(s.position + rk::Vec3(3.0f, 1.0f, -2.0f));
    (void)spline.Travel(p, 25.0f);
  }
  return 0;
}
