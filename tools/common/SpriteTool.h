#pragma once
// What the sprite generators share: `tool <folder>` writes each sprite there as a PNG, and
// `tool --check <folder>` exits 1 when a file there differs from what would be written.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Data.h"
#include "engine/render/Image.h"

namespace tools {

struct Sprite {
  std::string name;  ///< the file's stem
  rk::Image image;
};

/// Runs a generator's command line. `what` names the sprites in its report ("flags"), `target`
/// the build target that writes them again. Returns the exit status.
inline int RunSpriteTool(int argc, char** argv, const char* tool, const char* what, const char* target,
                         const std::function<std::vector<Sprite>()>& make) {
  bool check = false;
  std::filesystem::path dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--check")
      check = true;
    else
      dir = a;
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: %s [--check] <folder>\n", tool);
    return 2;
  }
  std::error_code ec;
  if (!check) std::filesystem::create_directories(dir, ec);
  int problems = 0;
  const std::vector<Sprite> sprites = make();
  for (const Sprite& s : sprites) {
    const auto path = dir / (s.name + ".png");
    if (check) {
      bool same = false;
      try {
        same = rk::Image::LoadPng(path).pixels() == s.image.pixels();
      } catch (const rk::DataError&) {
      }
      if (!same) {
        std::fprintf(stderr, "%s: %s differs from its design; run `ninja %s`\n", tool, path.string().c_str(), target);
        ++problems;
      }
      continue;
    }
    if (!s.image.SavePng(path)) ++problems;
  }
  if (!check) std::printf("%s: wrote %zu %s to %s\n", tool, sprites.size(), what, dir.string().c_str());
  return problems == 0 ? 0 : 1;
}

}  // namespace tools
