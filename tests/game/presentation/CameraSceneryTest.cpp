#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../SeededRace.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/presentation/CameraController.h"
#include "game/presentation/CameraObstacle.h"
#include "game/racers/control/PlayerCartController.h"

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
        const rk::Camera* lens = CameraController::camera.Get();
        const CameraController* cam = CameraController::Instance();
        const PlayerCartController* player = cam ? cam->player() : nullptr;
        if (!lens || !player || GameState::currentGameState == EGameState::PreGame) return;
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

TEST(CameraScenery, NamesInListOrderEveryObstacleThatWouldPushThePoint) {
  // A field of turned, scaled boxes, some under a moving parent, some large: the near list holds
  // every box that pushes a point, in list order, before and after boxes move, go or are left.
  rk::Engine engine;
  rk::Random random(11);
  rk::GameObject& group = engine.CreateObject("Group");
  std::vector<rk::GameObject*> props;
  std::vector<CameraObstacle*> boxes;
  for (int i = 0; i < 300; ++i) {
    rk::GameObject& o = engine.CreateObject("Prop", i % 3 == 0 ? &group.transform() : nullptr);
    o.transform().SetPosition({random.Range(-200.0f, 200.0f), random.Range(-5.0f, 5.0f), random.Range(-200.0f, 200.0f)});
    o.transform().SetRotation(rk::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), 0.0f));
    const float size = i % 50 == 0 ? 120.0f : random.Range(0.5f, 12.0f);
    o.transform().SetLocalScale({size, random.Range(0.5f, 6.0f), random.Range(0.2f, 3.0f)});
    CameraObstacle& box = o.AddComponent<CameraObstacle>();
    box.center = {random.Range(-0.5f, 0.5f), 0.5f, 0.0f};
    props.push_back(&o);
    boxes.push_back(&box);
  }
  CameraScenery scenery;
  scenery.Reset(boxes);
  std::vector<std::uint32_t> near;
  int pushing = 0;
  auto check = [&](float clearance) {
    for (int k = 0; k < 3000; ++k) {
      // Half anywhere, half close to some prop, where the boxes' edges are.
      const rk::Vec3 around = k % 2 == 0 ? rk::Vec3(0.0f) : props[static_cast<std::size_t>(random.Range(0, 299))]->transform().position();
      const float spread = k % 2 == 0 ? 230.0f : 6.0f, rise = k % 2 == 0 ? 8.0f : 3.0f;
      const rk::Vec3 point = around + rk::Vec3{random.Range(-spread, spread), random.Range(-rise, rise), random.Range(-spread, spread)};
      scenery.Near(point, clearance, near);
      ASSERT_TRUE(std::is_sorted(near.begin(), near.end()));
      for (std::uint32_t slot = 0; slot < scenery.size(); ++slot) {
        const CameraObstacle* box = scenery.obstacle(slot);
        if (!box || box->PushOut(point, clearance) == rk::Vec3(0.0f)) continue;
        ++pushing;
        ASSERT_TRUE(std::binary_search(near.begin(), near.end(), slot)) << "slot " << slot << " at " << point.x << " " << point.z;
      }
    }
  };
  check(0.6f);
  group.transform().SetPosition({40.0f, 0.0f, -25.0f});
  for (int i = 1; i < 300; i += 7) props[static_cast<std::size_t>(i)]->transform().SetPosition({random.Range(-200.0f, 200.0f), 0.0f, 0.0f});
  check(0.6f);
  engine.Destroy(*props[4]);
  engine.Destroy(*boxes[8]);
  engine.FlushEndOfFrame();
  EXPECT_EQ(scenery.obstacle(4), nullptr);
  EXPECT_EQ(scenery.obstacle(8), nullptr);
  group.transform().SetRotation(rk::Euler(0.0f, 30.0f, 0.0f));
  check(2.5f);  // a wider clearance files every box again
  EXPECT_GT(pushing, 1000);
}

}  // namespace
}  // namespace game::test
