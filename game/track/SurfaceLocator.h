#pragma once
// Drops the children of an authored group onto whatever surface lies below them, before the
// first frame and/or after each build of the road.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace rk {
class TrackMeshGenerator;
class Transform;
}  // namespace rk

namespace game {

class SurfaceLocator : public rk::Component {
  RK_COMPONENT(SurfaceLocator)
 public:
  bool relocateOnStart = false;
  bool postSplineBuildRelocate = false;
  rk::Ref<rk::TrackMeshGenerator> splineMesh;  ///< whose builds trigger a relocation
  bool relocateNestedChildren = false;         ///< also the children of each child (one level more)
  bool normalUp = false;                       ///< turn each dropped object up along the surface

  /// Drops each direct child (and, when asked, its children) onto the surface below it.
  void Relocate();

  void Awake() override;
  void Start() override;
  void Visit(rk::FieldVisitor& v) override { v("splineMesh", splineMesh); }

 private:
  void Drop(rk::Transform& t, unsigned mask) const;
};

}  // namespace game
