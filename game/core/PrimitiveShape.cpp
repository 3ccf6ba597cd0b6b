/*
 * Maps shapes to their names in data and on objects, and lets a visitor choose among a permitted
 * subset. Both tables are indexed directly by the enumeration's value without a range check, so a
 * new shape needs an entry at the same position in each.
 */
#include "game/core/PrimitiveShape.h"

#include <utility>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace game {

// In the order of the enumeration.
constexpr const char* kDataNames[] = {"box", "sphere", "cylinder", "cone", "torus", "capsule", "wedge", "checker"};
constexpr const char* kObjectNames[] = {"Box", "Sphere", "Cylinder", "Cone", "Torus", "Capsule", "Wedge", "Checker"};

const char* DataName(PrimitiveShape shape) { return kDataNames[static_cast<std::size_t>(shape)]; }
const char* ObjectName(PrimitiveShape shape) { return kObjectNames[static_cast<std::size_t>(shape)]; }

void DescribeShape(rk::FieldVisitor& v, PrimitiveShape& shape, std::initializer_list<PrimitiveShape> allowed) {
  std::vector<std::pair<PrimitiveShape, const char*>> options;
  for (PrimitiveShape s : allowed) options.emplace_back(s, DataName(s));
  v.Choice("shape", shape, options);
}

}  // namespace game
