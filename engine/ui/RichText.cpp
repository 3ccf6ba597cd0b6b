/*
 * Turns label markup into a flat list of characters, each with its font size and an optional
 * colour. Parse walks the text once; where a '<' starts a tag it knows, it changes one of two
 * stacks, and otherwise it decodes the next character and styles it from the stack tops. Size and
 * colour have separate stacks, so the two kinds of tag may overlap. A tag whose value does not
 * read falls through and is shown literally.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/CharConv.h"
#include "engine/ui/Utf8.h"

namespace rk {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Spaces go first, so quotes are found at the ends; one matching pair is removed, and blanks
  // inside the quotes stay.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}

std::optional<float> Number(std::string_view s) {
  float v = 0.0f;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (first != last && *first == '+') ++first;
  if (!ParseChars(first, last, v)) return std::nullopt;
  return v;
}

// Reads a size against `current`, the innermost open size: with 40, "50%" gives 20, "+4" gives 44,
// "-4" gives 36 and "24px" gives 24. The sign is looked at again after parsing because Number
// drops a leading plus.
std::optional<float> SizeValue(std::string_view arg, float current) {
  arg = Trim(arg);
  if (arg.empty()) return std::nullopt;
  if (arg.back() == '%') {
    auto pct = Number(arg.substr(0, arg.size() - 1));
    if (!pct) return std::nullopt;
    return current * *pct / 100.0f;
  }
  if (arg.size() > 2 && arg.substr(arg.size() - 2) == "px") arg.remove_suffix(2);
  auto v = Number(arg);
  if (!v) return std::nullopt;
  if (arg.front() == '+' || arg.front() == '-') return current + *v;  // relative
  return *v;
}

std::optional<Color> ColorValue(std::string_view arg) {
  arg = Trim(arg);
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"white", {1, 1, 1, 1}},  {"black", {0, 0, 0, 1}},      {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},  {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Named& n : kNames)
    if (arg == n.name) return n.color;
  if (arg.empty() || arg.front() != '#') return std::nullopt;
  arg.remove_prefix(1);
  if (arg.size() != 6 && arg.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v, 16);
  // The whole string must be hex digits; without the ptr test a value such as "12345g" would pass
  // on its leading digits.
  if (ec != std::errc() || ptr != arg.data() + arg.size()) return std::nullopt;
  // Six digits are moved up to make room for an opaque alpha: ff8000 becomes ff8000ff, so
  // channel(24) is red and channel(0) is 1.
  if (arg.size() == 6) v = (v << 8) | 0xFF;
  auto channel = [v](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
  return Color(channel(24), channel(16), channel(8), channel(0));
}

/// An opening tag pushes its value onto its stack; one whose value does not read is no tag.
template <typename T>
bool Open(std::vector<T>& stack, const std::optional<T>& value) {
  if (value) stack.push_back(*value);
  return value.has_value();
}

/// A closing tag pops its stack; one with nothing open is no tag.
template <typename T>
bool Close(std::vector<T>& stack) {
  if (stack.empty()) return false;
  stack.pop_back();
  return true;
}

}  // namespace

void RichText::Parse(std::string_view text, float baseSize, bool rich, std::vector<StyledChar>& out) {
  out.clear();
  std::vector<float> sizes;
  std::vector<Color> colors;
  auto push = [&](char32_t cp) {
    StyledChar c;
    c.cp = cp;
    c.size = sizes.empty() ? baseSize : sizes.back();
    c.hasColor = !colors.empty();
    if (c.hasColor) c.color = colors.back();
    out.push_back(c);
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (rich && text[pos] == '<') {
      const std::size_t close = text.find('>', pos + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(pos + 1, close - pos - 1);
        bool known = true;
        const float current = sizes.empty() ? baseSize : sizes.back();
        if (tag.starts_with("size=")) {
          known = Open(sizes, SizeValue(tag.substr(5), current));
        } else if (tag == "/size") {
          known = Close(sizes);
        } else if (tag.starts_with("color=")) {
          known = Open(colors, ColorValue(tag.substr(6)));
        } else if (tag == "/color") {
          known = Close(colors);
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "u" || tag == "/u") {
          // Styles the faces we bake do not have: the text shows unstyled.
        } else {
          known = false;
        }
        if (known) {
          // A recognised tag is skipped without output. Otherwise pos still stands on '<', so that
          // character is pushed and scanning goes on from the next one.
          pos = close + 1;
          continue;
        }
      }
    }
    push(utf8::Next(text, pos));
  }
}

}  // namespace rk
