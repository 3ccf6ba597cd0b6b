#pragma once
// The colour of a kart's body: the player's signature colour, or for an opponent one of the
// palette picked before its first frame, so the field reads as distinct karts.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class KartPaint : public rk::Component {
  RK_COMPONENT(KartPaint)
 public:
  rk::Ref<rk::MeshRenderer> body;
  std::vector<rk::Color> palette;  ///< one entry: that colour; several: one at random

  void Start() override {
    if (!body || palette.empty()) return;
    const int pick = palette.size() == 1 ? 0 : gameObject().engine().random().Range(0, static_cast<int>(palette.size()));
    body->tint = palette[static_cast<std::size_t>(pick)];
  }
  void Visit(rk::FieldVisitor& v) override { v("body", body); }
};

}  // namespace game
