#pragma once
/// A 3D model shown inside a rectangle of a screen-space canvas (the turning model on a popup).
///
/// Put it on the rectangle the model should fill, set the subject (the object whose children
/// are the model; its own object when none is set) and place the model under it as a child:
///
///   rk::ModelPreview& preview = content.AddComponent<rk::ModelPreview>();
///   preview.distance = 6.0f;                        // in the subject's own units
///   rk::GameObject& model = engine.Instantiate(templatePreview, &content.transform());
///
/// The canvas draws it in its place among the graphics (after what comes before it in the tree,
/// under what comes after): its own view looks at the subject's position along `viewDirection`
/// from `distance` away and draws the subject's meshes, and nothing else, into the rectangle
/// with its own depth. The world's cameras never draw those meshes. Nothing shows while the
/// canvas groups above it are faded out entirely.
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace rk {

class ModelPreview : public Graphic {
  RK_COMPONENT(ModelPreview)
 public:
  ModelPreview() : Graphic(GraphicKind::Model) { raycastTarget = false; }
  ModelPreview(const ModelPreview&) = default;

  float fieldOfView = 30.0f;             ///< vertical, degrees
  float distance = 10.0f;                ///< from the subject's position, in its units
  Vec3 viewDirection{0.0f, -0.3f, 1.0f};  ///< world direction the view looks along
  float nearClip = 0.1f;                 ///< in the subject's units, like the distance
  float farClip = 100.0f;
  /// DepthOnly keeps the canvas behind the model; SolidColor fills the rectangle first.
  Camera::ClearFlags clearFlags = Camera::ClearFlags::DepthOnly;
  Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};

  /// The object whose children (and itself) are drawn; null: this object.
  void SetSubject(GameObject* subject);
  [[nodiscard]] GameObject& subject() const;

  /// The rectangle in pixels (x, y, width, height; origin bottom-left), clipped to the screen.
  [[nodiscard]] std::array<int, 4> PixelRect() const;
  /// The point of view for a rectangle of that aspect.
  [[nodiscard]] Renderer::View ViewFor(float aspect) const;
  /// Draws the model now into its rectangle of the current frame buffer.
  void Render(Renderer& renderer) const;

  void Populate(UiMesh& mesh, float alpha) override;
  void Awake() override;
  void OnDestroy() override;
  void Visit(FieldVisitor& v) override { v("subject_", subject_); }

 private:
  void Register();
  void Unregister();

  /// What is in the render registry's preview roots; a copy (a clone) starts unregistered.
  struct Registration {
    Ref<GameObject> root;
    Registration() = default;
    Registration(const Registration&) {}
    Registration& operator=(const Registration&) { return *this; }
  };

  Ref<GameObject> subject_;
  Registration registered_;
};

}  // namespace rk
