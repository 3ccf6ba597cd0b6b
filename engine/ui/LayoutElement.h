#pragma once
/// Overrides the sizes a layout group reads from a rectangle (negative: not set).
#include "engine/core/Component.h"

namespace rk {

class LayoutElement : public Component {
  RK_COMPONENT(LayoutElement)

 public:
  bool ignoreLayout = false;  ///< layout groups leave this rectangle alone
  float minWidth = -1.0f;
  float minHeight = -1.0f;
  float preferredWidth = -1.0f;
  float preferredHeight = -1.0f;
  float flexibleWidth = -1.0f;   ///< share of spare room, relative to the siblings'
  float flexibleHeight = -1.0f;
};

}  // namespace rk
