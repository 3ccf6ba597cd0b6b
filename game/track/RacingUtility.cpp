#include "game/track/RacingUtility.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/TrackMeshGenerator.h"
#include "game/race/LevelController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

// Drops a transform onto the road below it, keeping its heading and leaning with the surface.
// Nothing below: it stays where it is.
void Ground(rk::Transform& t, rk::LayerMask track) {
  rk::RaycastHit hit;
  if (!rk::Physics::Raycast(t.position() + rk::Vec3(0.0f, 50.0f, 0.0f), rk::Vec::Down, rk::Physics::kInfinity, hit,
                            track))
    return;
  const rk::Vec3 forward = t.forward();
  t.SetPosition(hit.point);
  t.LookAt(hit.point + forward, hit.normal);
}

}  // namespace

void RacingUtility::Awake() {
  const LevelController* level = GameContext::Of(*this).levelController.Get();
  if (!level || !level->trackSpline) return;
  trackSpline_ = level->trackSpline;
  rk::TrackMeshGenerator* generator = level->trackSpline->gameObject().GetComponentInChildren<rk::TrackMeshGenerator>(true);
  if (!generator) return;
  // Never removed while the object lives: a rebuilt road places the object again.
  generator->onBuildFinished.Add(*this, [this] { RaycastPlacement(); });
}

void RacingUtility::RaycastPlacement() {
  rk::Engine& engine = gameObject().engine();
  rk::Random& random = engine.random();
  rk::Transform& t = transform();

  if (flipX && random.Value() > 0.5f) {
    rk::Vec3 scale = t.localScale();
    scale.x = -scale.x;
    t.SetLocalScale(scale);
  }

  if (positioning && trackSpline_) {
    const rk::SplineSample s = trackSpline_->Evaluate(static_cast<double>(trackPercent));
    const float r1 = random.Range(horizontalOffset.x, horizontalOffset.y);
    const float r2 = random.Range(verticalOffset.x, verticalOffset.y);
    const rk::Vec3 p = s.position + rk::Vec3(1.0f, 0.0f, 0.0f) * r1 + rk::Vec3(0.0f, 1.0f, 0.0f) * r2 + defaultOffset;
    t.SetPosition(p);
    t.LookAt(p + s.forward, s.up);
  }

  if (randomizeRotation) t.Rotate(rk::Vec3(0.0f, static_cast<float>(random.Range(0, 360)), 0.0f), rk::Space::Self);

  if (!raycastGrounding) return;
  const rk::LayerMask track = engine.layers().GetMask({"Track"});
  if (childGrounding) {
    // A copy: grounding does not change the children, but a handler elsewhere might.
    const std::vector<rk::Transform*> children = t.children();
    for (rk::Transform* c : children) Ground(*c, track);
  } else {
    Ground(t, track);
  }
}

}  // namespace game
