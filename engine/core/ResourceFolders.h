#pragma once
/// Templates registered under resource folder paths ("Karts/Skins", ...), loaded by folder.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace rk {

class ResourceFolders {
 public:
  /// Files the template under `folder`; registration order is load order.
  static void Register(const std::string& folder, GameObject& asset);
  /// Every live template under the folder or its subfolders, in registration order.
  [[nodiscard]] static std::vector<GameObject*> LoadAll(const std::string& folder);
  static void Clear();

 private:
  struct Entry {
    std::string folder;
    Ref<GameObject> asset;
  };
  static std::vector<Entry>& Entries();
};

}  // namespace rk
