/*
 * Decodes and encodes UTF-8 one code point at a time. Length, LastStart and WithoutControls all
 * step through the text with Next, so they agree on where characters start and how broken bytes
 * count.
 */
#include "engine/ui/Utf8.h"

namespace rk::utf8 {

// Requires pos < s.size(), as the first byte is read unchecked.
char32_t Next(std::string_view s, std::size_t& pos) {
  constexpr char32_t kBad = 0xFFFD;
  const auto b0 = static_cast<unsigned char>(s[pos++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    minimum = 0x10000;
  } else {
    return kBad;
  }
  // A separate cursor, so a broken sequence leaves pos just past its first byte: E2 82 41 reads as
  // U+FFFD, U+FFFD, A.
  std::size_t p = pos;
  for (int i = 0; i < extra; ++i) {
    if (p >= s.size()) return kBad;
    const auto b = static_cast<unsigned char>(s[p]);
    if ((b & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (b & 0x3F);
    ++p;
  }
  // Refuses overlong forms, such as C0 80 for 0, and surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
  pos = p;
  return cp;
}

// Does not check cp; U+00E9 becomes C3 A9.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    (void)Next(text, pos);
    ++n;
  }
  return n;
}

std::size_t LastStart(std::string_view text) {
  std::size_t last = text.size();
  for (std::size_t pos = 0; pos < text.size();) {
    last = pos;
    (void)Next(text, pos);
  }
  return last;
}

bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0xFFFD;
}

std::string WithoutControls(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = Next(text, pos);
    if (IsControl(cp)) continue;
    // Counts kept code points, not bytes.
    if (limit > 0 && count >= limit) break;
    Append(out, cp);
    ++count;
  }
  return out;
}

// Empty text passes; even a correctly encoded U+FFFD does not.
bool IsClean(std::string_view text) { return WithoutControls(text) == text; }

}  // namespace rk::utf8
