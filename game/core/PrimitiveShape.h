#pragma once
// The primitive shapes authored looks are made of: scenery props, track-object parts and kart
// parts all name their shape from this one list.
#include <cstdint>
#include <initializer_list>

namespace rk {
class FieldVisitor;
}

namespace game {

enum class PrimitiveShape : std::uint8_t { Box, Sphere, Cylinder, Cone, Torus, Capsule, Wedge, Checker };

/// The name the data files use ("box").
[[nodiscard]] const char* DataName(PrimitiveShape shape);
/// The name of an object showing the shape ("Box").
[[nodiscard]] const char* ObjectName(PrimitiveShape shape);

/// Describes a record's "shape" field, which must name one of `allowed` (reading data refuses
/// anything else, naming the field and the allowed names in the order given).
void DescribeShape(rk::FieldVisitor& v, PrimitiveShape& shape, std::initializer_list<PrimitiveShape> allowed);

}  // namespace game
