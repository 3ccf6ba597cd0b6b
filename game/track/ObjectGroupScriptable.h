#pragma once
// The templates of one kind of track object: a placed object is a clone of one of them.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

struct ObjectGroupScriptable {
  std::vector<rk::Ref<rk::GameObject>> templates;
};

}  // namespace game
