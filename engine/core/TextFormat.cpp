/*
 * Builds interface strings from templates and numbers. Format makes one left-to-right pass and
 * does not rescan what it inserts, so braces inside an argument come out as they are. The number
 * writers leave NaN and infinities to FormatGeneral, and a zero is printed without a minus sign.
 */
#include "engine/core/TextFormat.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace rk {

std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> list(args);
  std::string out;
  out.reserve(format.size() + 16);
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" even when argument 0
    // exists.
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool digits = false;
      // The bound on index keeps a long run of digits from overflowing: "{12345}" stops at 1234,
      // finds no closing brace there and stays as written.
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && index < 1000) {
        index = index * 10 + static_cast<std::size_t>(format[j] - '0');
        digits = true;
        ++j;
      }
      if (digits && j < format.size() && format[j] == '}' && index < list.size()) {
        out.append(list[index]);
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string FormatGeneral(double value, int significantDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 17) significantDigits = 17;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
  std::string s(buffer);
  if (s == "-0") s = "0";
  return s;
}

std::string FormatOneDecimal(double value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  // Scale by ten exactly where it can be, then round to the nearest integer with ties to even.
  // A product that is not exact cannot be a tie, so rounding it in the current mode is right.
  const int saved = std::fegetround();
  // nearbyint follows the current rounding mode, so the mode is set for this call and then
  // restored. 2.25 gives 22.5, a tie that goes to 22 and prints "2.2".
  std::fesetround(FE_TONEAREST);
  const double tenths = std::nearbyint(value * 10.0);
  std::fesetround(saved);
  return FormatGeneral(tenths / 10.0, 15);
}

std::string FormatWhole(double value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  const double r = std::round(value);
  char buffer[64];
  // -0.4 rounds to -0.0, which would print as "-0".
  std::snprintf(buffer, sizeof buffer, "%.0f", r == 0.0 ? 0.0 : r);
  return buffer;
}

std::string Prefixed(std::string_view prefix, std::string_view text) {
  std::string s;
  s.reserve(prefix.size() + text.size());
  s.append(prefix);
  s.append(text);
  return s;
}

}  // namespace rk
