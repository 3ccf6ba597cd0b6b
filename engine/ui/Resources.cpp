/*
 * Turns a folder of PNG files into sprites and keeps the finished list in one process-wide map
 * keyed by the folder's full path. A call answers from the map when it can; otherwise it walks the
 * folder, sorts the paths, then checks and loads the files in that order. The list is stored after
 * the last file has loaded, so a throw leaves no entry and the next call starts again.
 */
#include "engine/ui/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/Data.h"

namespace rk {
namespace {

std::map<std::filesystem::path, std::vector<SpritePtr>>& Cache() {
  static std::map<std::filesystem::path, std::vector<SpritePtr>> cache;
  return cache;
}

}  // namespace

std::vector<SpritePtr> Resources::LoadSprites(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path dir = AssetDir() / folder;
  auto& cache = Cache();
  if (auto it = cache.find(dir); it != cache.end()) return it->second;

  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) {
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (ext == ".png") files.push_back(it->path());
    }
  }
  // Directory iteration has no defined order, so the sorting is what fixes each sprite's index.
  std::sort(files.begin(), files.end());

  std::vector<SpritePtr> sprites;
  sprites.reserve(files.size());
  for (const fs::path& f : files) {
    const std::string problem = AssetPathProblem(AssetDir(), fs::relative(f, AssetDir(), ec).generic_string());
    if (!problem.empty()) throw DataError(f.string() + ": (file): expected a sprite inside the assets folder (" + problem + ")");
    TexturePtr tex = Texture::LoadPng(f);
    tex->filter = Texture::Filter::Linear;
    tex->wrap = Texture::Wrap::Clamp;
    sprites.push_back(Sprite::FromTexture(f.stem().string(), std::move(tex)));
  }
  // An empty result is stored too: a folder that was absent stays empty for later calls until
  // ClearCache.
  cache[dir] = sprites;
  return sprites;
}

void Resources::ClearCache() { Cache().clear(); }

}  // namespace rk
