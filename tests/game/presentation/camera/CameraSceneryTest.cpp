#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/game/SeededRace.h"
#include "engine/render/Camera.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraObstacle.h"
#include "game/racers/control/PlayerCartController.h"
#include "tests/game/TheGame.h"

namespace game::test {
namespace {

TEST(CameraObstacle, PushesAPointOutThroughTheNearestFaceOfItsTurnedScaledBox) {
  rk::Engine engine;
  // A banner: 16 wide, 2 tall, half a unit thick, turned a quarter round and raised.
  rk::GameObject& banner = engine.CreateObject("Banner");
  banner.transform().SetPosition({0.0f, 6.0f, 0.0f});
  banner.transform().SetRotation(rk::Euler(0.0f, 90.0f, 0.0f));
  banner.transform().SetLocalScale({16.0f, 2.0f, 0.5f});
  CameraObstacle& box = banner.AddComponent<CameraObstacle>();
  const struct {
    rk::Vec3 point;
    rk::Vec3 push;
  } rows[] = {
      {{0.0f, 6.0f, 0.0f}, {0.85f, 0.0f, 0.0f}},    // the middle: out through the thin side (local z, world x), 0.25 + 0.6
      {{-0.1f, 6.0f, 3.0f}, {-0.75f, 0.0f, 0.0f}},  // behind the middle: out behind
      {{0.0f, 7.5f, 0.0f}, {0.0f, 0.1f, 0.0f}},     // just under the top edge with the clearance: up
      {{0.0f, 8.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},     // clear above
      {{2.0f, 6.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},     // clear in front
  };
  for (const auto& row : rows) {
    const rk::Vec3 push = box.PushOut(row.point, 0.6f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(push[i], row.push[i], 1e-4f) << row.point.x << " " << row.point.y << " " << row.point.z;
  }
}

TEST(SceneryIndex, NamesTheObstaclesNearAPointInOrderAndFilesThemAgainWhenOneMoves) {
  rk::Engine engine;
  std::vector<rk::Ref<CameraObstacle>> obstacles;
  rk::GameObject* parent = nullptr;
  for (const float x : {0.0f, 200.0f, 1.0f, 400.0f}) {
    rk::GameObject& prop = engine.CreateObject("Prop");
    prop.transform().SetPosition({x, 0.0f, 0.0f});
    obstacles.emplace_back(prop.AddComponent<CameraObstacle>());
    if (x == 400.0f) parent = &prop;
  }
  rk::GameObject& child = engine.CreateObject("Child", &parent->transform());
  obstacles.emplace_back(child.AddComponent<CameraObstacle>());
  SceneryIndex index;
  auto near = [&](const rk::Vec3& p) {
    const std::span<const int> found = index.Near(obstacles, p, 0.5f);
    return std::vector<int>(found.begin(), found.end());
  };
  EXPECT_EQ(near({0.5f, 0.0f, 0.0f}), (std::vector<int>{0, 2}));
  EXPECT_EQ(near({200.0f, 1.0f, 0.0f}), (std::vector<int>{1}));
  EXPECT_TRUE(near({-500.0f, 0.0f, 0.0f}).empty());  // beyond all the scenery
  // A prop moved onto the point is named from then on, in its place in the order; so is one
  // whose parent moved.
  obstacles[1]->transform().SetPosition({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(near({0.5f, 0.0f, 0.0f}), (std::vector<int>{0, 1, 2}));
  parent->transform().SetPosition({0.5f, 0.0f, -1.0f});
  EXPECT_EQ(near({0.5f, 0.0f, 0.0f}), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(near({200.0f, 1.0f, 0.0f}).empty());
}

// The lens's distance into the nearest scenery box it is in (with `clearance`), or 0.
float DeepestInside(rk::Engine& engine, const rk::Vec3& lens, float clearance, std::string& where) {
  float deepest = 0.0f;
  for (const CameraObstacle* o : engine.FindObjectsOfType<CameraObstacle>()) {
    const float depth = rk::Magnitude(o->PushOut(lens, clearance));
    if (depth > deepest) {
      deepest = depth;
      const rk::Transform* parent = o->transform().parent();
      where = o->gameObject().name + " under " + (parent ? parent->gameObject().name : std::string("the scene"));
    }
  }
  return deepest;
}

TEST(CameraScenery, TheLensStaysOutOfEveryPropThroughTheFinishOnEveryTrack) {
  // Seeded autoplay races, one on each of the eight tracks (the saved level picks the track), followed from
  // the last tenth of the course through the jump and the glide to the landing: the lens never
  // comes within the near plane of the finish banner, its posts or any other prop. Seed 5 on the
  // first track used to fly the lens through the banner.
  for (const int level : {0, 5, 10, 15, 20, 25, 30, 35}) {
    for (const std::uint64_t seed : {5u, 1u}) {
      SeededRace race(seed);
      int sampled = 0;
      float worst = 0.0f;
      std::string where;
      const bool ended = race.Play(level, [&] {
        const rk::Camera* lens = TheGame().camera.Get();
        const CameraController* cam = TheGame().cameraController.Get();
        const PlayerCartController* player = cam ? cam->player() : nullptr;
        if (!lens || !player || TheGame().currentGameState == EGameState::PreGame) return;
        if (player->activeSplineSample.percent < 0.9 && !cam->playerFinished) return;
        ++sampled;
        std::string here;
        const float depth = DeepestInside(race.engine, lens->transform().position(), lens->nearClipPlane, here);
        if (depth > worst) {
          worst = depth;
          where = here;
        }
      });
      EXPECT_TRUE(ended) << "level " << level << ", seed " << seed;
      EXPECT_GT(sampled, 120) << "level " << level << ", seed " << seed << ": the finish was followed";
      EXPECT_EQ(worst, 0.0f) << "level " << level << ", seed " << seed << ": the lens went " << worst << " into " << where;
    }
  }
}

}  // namespace
}  // namespace game::test
