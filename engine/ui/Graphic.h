#pragma once
/// Base of everything the canvas draws (images, text): a colour, a rectangle, and whether it
/// catches the pointer.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace rk {

/// How the canvas renderer draws a graphic: most add quads to the canvas mesh, a model preview
/// draws a model in a segment of its own.
enum class GraphicKind : std::uint8_t { Quads, Model };

class Graphic : public Component {
 public:
  Color color{1.0f};
  /// Catches the pointer: clicks on it go to it (or its parents) and not to what lies behind.
  bool raycastTarget = true;
  /// Multiplies the colour; set by a Button for its hover, pressed and disabled looks.
  Color tint{1.0f};

  void Awake() override;
  [[nodiscard]] RectTransform& rectTransform() const;

  /// Adds this graphic's quads; `alpha` is the canvas groups' product above it.
  virtual void Populate(UiMesh& mesh, float alpha) = 0;
  /// Whether the screen point hits it (the rectangle, by default).
  [[nodiscard]] virtual bool Raycast(const Vec2& screenPoint) const;
  /// Natural size for layouts; negative when it has none.
  [[nodiscard]] virtual Vec2 preferredSize() const { return Vec2(-1.0f); }
  /// Set by the class once, so that the renderer reads a field instead of asking each graphic
  /// what it is every frame.
  [[nodiscard]] GraphicKind kind() const { return kind_; }

 protected:
  explicit Graphic(GraphicKind kind = GraphicKind::Quads) : kind_(kind) {}
  Graphic(const Graphic&) = default;
  /// The colour to draw: colour, tint and group alpha together.
  [[nodiscard]] Color DrawColor(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
  }

 private:
  GraphicKind kind_;
};

}  // namespace rk
