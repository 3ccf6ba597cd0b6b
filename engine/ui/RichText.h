#pragma once
/// Inline markup of labels: <size=N>...</size> (pixels, N% of the label's size, or +N / -N) and
/// <color=#rrggbb[aa]>...</color> (or a colour name). <b>, <i> and <u> are accepted and ignored.
/// Anything else in angle brackets is shown as written.
#include <string_view>
#include <vector>

#include "engine/core/MeshData.h"

namespace rk {

struct StyledChar {
  char32_t cp = 0;
  float size = 0.0f;      ///< font size in pixels
  bool hasColor = false;  ///< a <color> tag overrides the label's colour
  Color color{1.0f};
};

class RichText {
 public:
  /// Decodes `text` into characters with their sizes and colours; with `rich` false the markup
  /// is plain text.
  static void Parse(std::string_view text, float baseSize, bool rich, std::vector<StyledChar>& out);
};

}  // namespace rk
