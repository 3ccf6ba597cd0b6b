#pragma once
/// The root of a UI tree, in one of two modes.
///
/// Screen space (the default): sized to the screen (through a CanvasScaler when there is one),
/// drawn over the 3D scene in increasing sortingOrder. Positions below it are screen pixels in
/// world space: the canvas's own Transform puts its centre at the middle of the screen and
/// scales canvas units to pixels.
///
/// World space: a flat panel in the 3D scene (a name tag over a kart). Its own Transform places
/// it where it is put, its rectangle keeps the size given to it and its scale turns canvas units
/// into world units. It is drawn through `worldCamera` (the main camera when empty) after the 3D
/// scene and before every screen-space canvas, tested against the scene's depth so what stands
/// in front of it hides it, and world canvases are drawn farthest first. It never catches the
/// pointer.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace rk {

class Camera;
class Graphic;
/// What a canvas's layout reads, written down or checked (see Canvas.cpp).
struct LayoutInputs {
  class Writer;
  class Checker;
};

/// A graphic in draw order with what the canvas groups above it say.
struct CanvasGraphic {
  Graphic* graphic = nullptr;
  float alpha = 1.0f;          ///< product of the group alphas above it
  bool blocksRaycasts = true;  ///< no group above it lets the pointer through
};

class Canvas : public Component {
  RK_COMPONENT(Canvas)

 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

  int sortingOrder = 0;  ///< higher draws later, over lower ones (screen space)
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;  ///< world space: the camera it is seen through; the main one when empty
  /// False for a screen-space canvas that only shows things (markers over the scene): the pointer
  /// passes through it, and, like a world canvas, it is laid out only when the run is seen.
  bool catchesPointer = true;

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
  /// The same, leaving out the work that would change nothing: when nothing the layout reads
  /// has changed since the last layout left everything where it was (rectangles, texts,
  /// actives, layout settings, the screen), only the rectangles moved through their Transforms
  /// are placed again, as a layout would place them.
  void UpdateLayoutWhenChanged(const Screen& screen);
  /// Counts the canvas layouts that ran in full, so the pointer can tell the UI changed.
  [[nodiscard]] static std::uint64_t fullLayouts();
  /// The canvas's graphics in draw order (parents before children, siblings in order).
  void CollectGraphics(std::vector<CanvasGraphic>& out) const;

  /// The engine's active screen-space root canvases in draw order (sortingOrder, then first
  /// enabled first).
  static void RootCanvases(const Engine& engine, std::vector<Canvas*>& out);
  /// The engine's active world-space root canvases, in enable order.
  static void WorldCanvases(const Engine& engine, std::vector<Canvas*>& out);
  /// The camera a world-space canvas is seen through, or null when there is none.
  [[nodiscard]] Camera* viewCamera() const;
  void Visit(FieldVisitor& v) override { v("worldCamera", worldCamera); }
  /// Lays out every root canvas now (done each frame before the pointer and the drawing); a
  /// canvas where nothing changed costs only the check. World canvases, and canvases that do not
  /// catch the pointer, are left as they are in a run that is never seen (Engine::presenting).
  static void ForceUpdateCanvases(Engine& engine);

 private:
  /// Goes through everything the layout of this canvas reads (writing it down or checking it
  /// against what was written down), and lists the rectangles moved through their Transforms
  /// that no layout group places.
  template <typename Sink>
  void VisitLayoutInputs(const Screen& screen, Sink& in, std::vector<RectTransform*>& moved) const;

  std::uint64_t enableOrder_ = 0;
  float scaleFactor_ = 1.0f;
  std::vector<std::uint64_t> layoutInputs_;  ///< as the last full layout left them
  bool layoutSettled_ = false;               ///< that layout changed none of them
};

}  // namespace rk
