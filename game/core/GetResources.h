#pragma once
// Loads every asset under a resource folder path, in load order.
#include <string>
#include <vector>

#include "engine/core/ResourceFolders.h"

namespace game::GetResources {

/// The assets under `path` as scene objects.
[[nodiscard]] inline std::vector<rk::GameObject*> GetObjectArray(const std::string& path) {
  return rk::ResourceFolders::LoadAll(path);
}

/// For each asset under `path`, its component of type T (null where it has none).
template <typename T>
[[nodiscard]] std::vector<T*> GetComponentArray(const std::string& path) {
  std::vector<T*> out;
  for (rk::GameObject* g : rk::ResourceFolders::LoadAll(path)) out.push_back(g->GetComponent<T>());
  return out;
}

}  // namespace game::GetResources
