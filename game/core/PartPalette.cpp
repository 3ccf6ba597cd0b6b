/*
 * Hands out shared materials and unit meshes, making each on its first request and returning the
 * same pointer afterwards. Since users share the object, changing a returned material changes it
 * for every part that holds it.
 */
#include "game/core/PartPalette.h"

#include "engine/render/Primitives.h"
#include "game/core/MeshBuilder.h"

namespace game {

namespace {

/// A wedge rising from the back (z = -0.5, height 0) to the front (z = +0.5, height 1) on a unit
/// footprint centred on the origin: the finish ramp, scaled by the prop's scale.
rk::MeshPtr WedgeMesh() {
  using rk::Vec3;
  MeshBuilder b;
  const rk::Color white(1.0f);
  const Vec3 bl(-0.5f, 0, -0.5f), br(0.5f, 0, -0.5f), fl(-0.5f, 0, 0.5f), fr(0.5f, 0, 0.5f);
  const Vec3 tl(-0.5f, 1, 0.5f), tr(0.5f, 1, 0.5f);
  // The outward vector only tells the builder which side to face, so it need not have unit length;
  // the stored normal comes from the corners.
  b.Quad(bl, br, tr, tl, Vec3(0, 1, -1), white);  // the slope
  b.Quad(fl, fr, tr, tl, Vec3(0, 0, 1), white);   // the drop at the front
  b.Quad(bl, br, fr, fl, Vec3(0, -1, 0), white);  // underside
  b.Triangle(bl, fl, tl, Vec3(-1, 0, 0), white);
  b.Triangle(br, fr, tr, Vec3(1, 0, 0), white);
  return b.Finish();
}

}  // namespace

rk::MaterialPtr PartPalette::Material(const rk::Color& color, float emission, bool vertexColors) {
  // Every property set below is part of the key, so differing looks never share a material. Floats
  // are compared exactly: glow 0.5 and 0.501 make two materials.
  rk::MaterialPtr& slot = materials_[std::make_tuple(color.r, color.g, color.b, color.a, emission, vertexColors)];
  if (!slot) {
    slot = rk::Material::Lit(color);
    slot->vertexColors = vertexColors;
    slot->emission = emission;
  }
  return slot;
}

rk::MaterialPtr PartPalette::Lit(const rk::Color& color, float emission) { return Material(color, emission, false); }

rk::MaterialPtr PartPalette::VertexColored(float emission) { return Material(rk::Color(1.0f), emission, true); }

rk::MeshPtr PartPalette::Mesh(PrimitiveShape shape) {
  // The reference points into the map, so filling the slot also caches the mesh. A checker's slot
  // stays null, so each request for it falls through to the switch and returns null.
  rk::MeshPtr& slot = meshes_[shape];
  if (slot) return slot;
  switch (shape) {
    case PrimitiveShape::Box: slot = rk::Primitives::Box(rk::Vec3(1.0f)); break;
    case PrimitiveShape::Sphere: slot = rk::Primitives::Sphere(0.5f, 14, 10); break;
    case PrimitiveShape::Cylinder: slot = rk::Primitives::Cylinder(0.5f, 1.0f, detail_.cylinderSegments); break;
    case PrimitiveShape::Cone: slot = rk::Primitives::Cone(0.5f, 1.0f, detail_.coneSegments); break;
    case PrimitiveShape::Torus: slot = rk::Primitives::Torus(0.5f, 0.12f, 24, 8); break;
    case PrimitiveShape::Capsule: slot = rk::Primitives::Capsule(0.25f, 1.0f, 10, 3); break;
    case PrimitiveShape::Wedge: slot = WedgeMesh(); break;
    case PrimitiveShape::Checker: break;
  }
  return slot;
}

}  // namespace game
