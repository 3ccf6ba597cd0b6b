/*
 * Keeps one process-wide list of folder paths with weak references to objects, and collects the
 * live ones by folder. Paths are trimmed of outer slashes both when registering and when loading,
 * so "/Karts/" and "Karts" match.
 */
#include "engine/core/ResourceFolders.h"

namespace rk {

namespace {
std::string Normalise(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
  return folder;
}
}  // namespace

std::vector<ResourceFolders::Entry>& ResourceFolders::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void ResourceFolders::Register(const std::string& folder, GameObject& asset) {
  Entries().push_back({Normalise(folder), Ref<GameObject>(asset)});
}

std::vector<GameObject*> ResourceFolders::LoadAll(const std::string& folder) {
  const std::string f = Normalise(folder);
  std::vector<GameObject*> out;
  // Dropping dead entries first means the pointers collected below are not null.
  std::erase_if(Entries(), [](const Entry& e) { return !e.asset; });
  for (const Entry& e : Entries()) {
    // The slash test keeps whole folder names apart: "Karts" takes in "Karts/Skins" but not
    // "KartsOld".
    const bool inside = f.empty() || e.folder == f || (e.folder.size() > f.size() && e.folder.starts_with(f) && e.folder[f.size()] == '/');
    if (inside) out.push_back(e.asset.Get());
  }
  return out;
}

void ResourceFolders::Clear() { Entries().clear(); }

}  // namespace rk
