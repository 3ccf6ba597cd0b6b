#pragma once
// Sits on the root of a level template and names the track spline the level is raced on.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace rk {
class SplinePath;
}

namespace game {

class Level : public rk::Component {
  RK_COMPONENT(Level)
 public:
  rk::Ref<rk::SplinePath> trackSpline;

  void Visit(rk::FieldVisitor& v) override;
};

}  // namespace game
