#include "game/core/PrimitiveShape.h"

#include <string>

#include "engine/core/Data.h"

namespace game {

// In the order of the enumeration.
constexpr const char* kDataNames[] = {"box", "sphere", "cylinder", "cone", "torus", "capsule", "wedge", "checker"};
constexpr const char* kObjectNames[] = {"Box", "Sphere", "Cylinder", "Cone", "Torus", "Capsule", "Wedge", "Checker"};

const char* DataName(PrimitiveShape shape) { return kDataNames[static_cast<std::size_t>(shape)]; }
const char* ObjectName(PrimitiveShape shape) { return kObjectNames[static_cast<std::size_t>(shape)]; }

PrimitiveShape ShapeField(const rk::DataNode& n, std::initializer_list<PrimitiveShape> allowed) {
  const std::string s = n.String("shape");
  for (PrimitiveShape shape : allowed)
    if (s == DataName(shape)) return shape;
  std::string expected = "one of ";
  for (PrimitiveShape shape : allowed) {
    if (expected.size() > 7) expected += ", ";
    expected += DataName(shape);
  }
  n.Fail(expected, "shape");
}

}  // namespace game
