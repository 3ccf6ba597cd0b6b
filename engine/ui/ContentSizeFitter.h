#pragma once
/// Resizes its own rectangle to the layout size of its content (a label's text, a group's children).
#include "engine/core/Component.h"

namespace rk {

class ContentSizeFitter : public Component {
  RK_COMPONENT(ContentSizeFitter)

 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

}  // namespace rk
