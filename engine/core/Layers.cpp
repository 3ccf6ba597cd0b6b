/*
 * Maps layer numbers 0 to 31 to names, and names to masks in which layer n is bit 1 << n. Lookup
 * scans upwards, so the lowest layer wins when two share a name.
 */
#include "engine/core/Layers.h"

namespace rk {

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

void LayerTable::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) names_[static_cast<std::size_t>(layer)] = std::move(name);
}

const std::string& LayerTable::Name(int layer) const {
  static const std::string empty;
  return layer >= 0 && layer < 32 ? names_[static_cast<std::size_t>(layer)] : empty;
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty names, so an empty query would otherwise match the first of them,
  // layer 3 by default.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (names_[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

LayerMask LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
  LayerMask m = 0;
  for (auto n : names) {
    const int l = NameToLayer(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

LayerMask LayerTable::DefaultRaycastMask() const {
  const int ignore = NameToLayer("Ignore Raycast");
  // With the default names this clears bit 2, giving 0xFFFFFFFB.
  return ignore >= 0 ? kAllLayers & ~(1u << ignore) : kAllLayers;
}

}  // namespace rk
