#pragma once
/// Where content sits inside a rectangle that is larger than it (text, layout children).
namespace rk {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// Horizontal share 0 (left), 0.5, 1 (right) and vertical share 0 (top), 0.5, 1 (bottom).
[[nodiscard]] constexpr float HorizontalShare(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
[[nodiscard]] constexpr float VerticalShareFromTop(TextAnchor a) {
  return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace rk
