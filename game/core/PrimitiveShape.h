#pragma once
// The primitive shapes authored looks are made of: scenery props, track-object parts and kart
// parts all name their shape from this one list.
#include <cstdint>
#include <initializer_list>

namespace rk {
class DataNode;
}

namespace game {

enum class PrimitiveShape : std::uint8_t { Box, Sphere, Cylinder, Cone, Torus, Capsule, Wedge, Checker };

/// The name the data files use ("box").
[[nodiscard]] const char* DataName(PrimitiveShape shape);
/// The name of an object showing the shape ("Box").
[[nodiscard]] const char* ObjectName(PrimitiveShape shape);

/// `n`'s "shape" field, which must name one of `allowed`; otherwise throws rk::DataError naming
/// the field and the allowed names in the order given.
[[nodiscard]] PrimitiveShape ShapeField(const rk::DataNode& n, std::initializer_list<PrimitiveShape> allowed);

}  // namespace game
