#pragma once
/// Extrudes the road of a spline path into meshes: the drawn road with its lines and kerbs, the
/// road's collision surface, and the off-track ground below it; announces each finished build.
#include <cstdint>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"

namespace rk {

class GameObject;
class SplinePath;

class TrackMeshGenerator : public Component {
  RK_COMPONENT(TrackMeshGenerator)
 public:
  /// The path to follow; when empty, the one on this object or its nearest ancestor.
  Ref<SplinePath> path;

  // Road cross-section, in world units (the width is scaled by each control point's size).
  float roadWidth = 10.0f;
  float kerbWidth = 0.8f;
  float kerbHeight = 0.06f;     ///< kerbs ramp up to this at their outer edge, so karts ride over
  float kerbStripeLength = 2.0f;
  float edgeLineWidth = 0.25f;
  float edgeLineInset = 0.35f;  ///< from the road edge to the line's outer side
  float roadThickness = 0.8f;   ///< depth of the slab under the surface, so it reads as floating
  float sampleSpacing = 1.0f;   ///< distance between rows of vertices along the road

  // Off-track ground: a wide strip below the road.
  float groundDepth = 8.0f;     ///< below the road surface
  float groundWidth = 90.0f;    ///< reach on each side of the centre line (less on tight inner bends)
  float groundStartExtension = 20.0f;  ///< the ground carries on this far behind the start
  float groundEndExtension = 0.0f;     ///< and this far past the end (the finish has its own)

  Color roadColor{0.17f, 0.18f, 0.20f, 1.0f};
  Color lineColor{0.95f, 0.95f, 0.95f, 1.0f};
  Color kerbColor{0.85f, 0.12f, 0.10f, 1.0f};
  Color kerbAltColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color undersideColor{0.45f, 0.46f, 0.50f, 1.0f};
  Color groundColor{0.36f, 0.62f, 0.30f, 1.0f};

  int roadLayer = 10;
  int groundLayer = 12;
  bool buildOnStart = true;

  /// Raised at the end of every Build().
  CallbackList<> onBuildFinished;

  /// Makes every mesh from the path as it is now, puts them on the "Road" and "Ground" children
  /// (made on first use, or the existing children of those names, so a template can give them
  /// renderers) and raises onBuildFinished.
  void Build();

  [[nodiscard]] const MeshPtr& roadMesh() const { return roadMesh_; }
  [[nodiscard]] const MeshPtr& roadCollisionMesh() const { return roadCollisionMesh_; }
  [[nodiscard]] const MeshPtr& groundMesh() const { return groundMesh_; }
  [[nodiscard]] GameObject* roadObject() const { return roadObject_.Get(); }
  [[nodiscard]] GameObject* groundObject() const { return groundObject_.Get(); }
  [[nodiscard]] int buildCount() const { return buildCount_; }

  void Start() override {
    if (buildOnStart) Build();
  }
  void Visit(FieldVisitor& v) override;

 private:
  [[nodiscard]] GameObject& Child(Ref<GameObject>& slot, const char* name, int layer);

  MeshPtr roadMesh_;
  MeshPtr roadCollisionMesh_;
  MeshPtr groundMesh_;
  Ref<GameObject> roadObject_;
  Ref<GameObject> groundObject_;
  int buildCount_ = 0;
};

}  // namespace rk
