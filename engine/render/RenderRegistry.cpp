#include "engine/render/RenderRegistry.h"

#include <memory>
#include <unordered_map>

namespace rk {

RenderRegistry& RenderRegistry::Of(const Engine& engine) {
  // Components leave their list when disabled, which every teardown does, so an entry left
  // behind by a finished engine is empty by the time another engine could reuse its address.
  static std::unordered_map<const Engine*, std::unique_ptr<RenderRegistry>> registries;
  auto& slot = registries[&engine];
  if (!slot) slot = std::make_unique<RenderRegistry>();
  return *slot;
}

}  // namespace rk
