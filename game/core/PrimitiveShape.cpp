#include "game/core/PrimitiveShape.h"

#include <string>

#include "engine/core/Data.h"

namespace game {

namespace {

struct ShapeNames {
  const char* data;
  const char* object;
};

constexpr ShapeNames kNames[] = {
    {"box", "Box"},   {"sphere", "Sphere"},   {"cylinder", "Cylinder"}, {"cone", "Cone"},
    {"torus", "Torus"}, {"capsule", "Capsule"}, {"wedge", "Wedge"},       {"checker", "Checker"},
};

const ShapeNames& NamesOf(PrimitiveShape shape) { return kNames[static_cast<std::size_t>(shape)]; }

}  // namespace

const char* DataName(PrimitiveShape shape) { return NamesOf(shape).data; }
const char* ObjectName(PrimitiveShape shape) { return NamesOf(shape).object; }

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
