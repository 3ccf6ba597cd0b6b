#pragma once
/// The 32 named object layers and masks over them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rk {

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

class LayerTable {
 public:
  LayerTable();
  void SetName(int layer, std::string name);
  [[nodiscard]] const std::string& Name(int layer) const;
  /// -1 when no layer has that name.
  [[nodiscard]] int NameToLayer(std::string_view name) const;
  /// Mask of the named layers; unknown names add nothing.
  [[nodiscard]] LayerMask GetMask(std::initializer_list<std::string_view> names) const;
  /// Every layer but "Ignore Raycast".
  [[nodiscard]] LayerMask DefaultRaycastMask() const;

 private:
  std::array<std::string, 32> names_;
};

}  // namespace rk
