#include "engine/render/TrailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace rk {

TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Component(o),
      time(o.time),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      startColor(o.startColor),
      endColor(o.endColor),
      minVertexDistance(o.minVertexDistance),
      emitting(o.emitting),
      alignment(o.alignment),
      material(o.material),
      additive(o.additive) {}

void TrailRenderer::Record(double now) {
  if (emitting) {
    const Point head{transform().position(), transform().up(), now};
    // The newest point rides on the object until it is far enough from the one before it;
    // then it stays behind and a new head starts.
    if (points_.size() < 2 ||
        SqrMagnitude(points_[points_.size() - 2].position - head.position) >= minVertexDistance * minVertexDistance) {
      points_.push_back(head);
    } else {
      points_.back() = head;
    }
  }
  const double oldest = now - static_cast<double>(time);
  std::size_t drop = 0;
  while (drop < points_.size() && points_[drop].time < oldest) ++drop;
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void TrailRenderer::LateUpdate() { Record(gameObject().engine().time().time); }

void TrailRenderer::OnEnable() { RenderRegistry::Of(gameObject().engine()).Add(this); }

void TrailRenderer::OnDisable() {
  RenderRegistry::Of(gameObject().engine()).Remove(this);
  points_.clear();
}

}  // namespace rk
