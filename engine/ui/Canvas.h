#pragma once
/// The root of a screen-space UI tree: sized to the screen (through a CanvasScaler when there
/// is one), drawn over the 3D scene in increasing sortingOrder.
///
/// Positions below a canvas are screen pixels in world space: the canvas's own Transform puts
/// its centre at the middle of the screen and scales canvas units to pixels.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace rk {

class Graphic;

/// A graphic in draw order with what the canvas groups above it say.
struct CanvasGraphic {
  Graphic* graphic = nullptr;
  float alpha = 1.0f;          ///< product of the group alphas above it
  bool blocksRaycasts = true;  ///< no group above it lets the pointer through
};

class Canvas : public Component {
  RK_COMPONENT(Canvas)

 public:
  int sortingOrder = 0;  ///< higher draws later, over lower ones

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Pixels per canvas unit, as of the last layout.
  [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
  /// Another canvas above this one makes this one part of that canvas.
  [[nodiscard]] bool isRootCanvas() const;

  /// Fits the root rectangle to the screen, runs the layout groups and places every rectangle.
  void UpdateLayout(const Screen& screen);
  /// The canvas's graphics in draw order (parents before children, siblings in order).
  void CollectGraphics(std::vector<CanvasGraphic>& out) const;

  /// The engine's active root canvases in draw order (sortingOrder, then first enabled first).
  static void RootCanvases(const Engine& engine, std::vector<Canvas*>& out);
  /// Lays out every root canvas now (done each frame before the pointer and the drawing).
  static void ForceUpdateCanvases(Engine& engine);

 private:
  std::uint64_t enableOrder_ = 0;
  float scaleFactor_ = 1.0f;
};

}  // namespace rk
