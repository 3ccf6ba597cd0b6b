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
    const Point here{transform().position(), transform().up(), now};
    // The last point rides on the object ("loose") until the object is minVertexDistance away
    // from the last point left behind; then it stays where it is.
    if (headLoose_) points_.pop_back();
    if (points_.empty() || SqrMagnitude(points_.back().position - here.position) >= minVertexDistance * minVertexDistance) {
      points_.push_back(here);
      headLoose_ = false;
    } else {
      points_.push_back(here);
      headLoose_ = true;
    }
  } else {
    headLoose_ = false;  // the last point stays and ages like the others
  }
  const double oldest = now - static_cast<double>(time);
  std::size_t drop = 0;
  while (drop < points_.size() && points_[drop].time < oldest) ++drop;
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(drop));
  if (points_.empty()) headLoose_ = false;
}

void TrailRenderer::LateUpdate() {
  // A trail nobody will ever see keeps no points: they are only ever read to build the ribbon.
  if (gameObject().engine().presenting()) Record(gameObject().engine().time().time);
}

void TrailRenderer::OnEnable() { gameObject().engine().System<RenderRegistry>().Add(this); }

void TrailRenderer::OnDisable() {
  gameObject().engine().System<RenderRegistry>().Remove(this);
  Clear();
}

}  // namespace rk
