#pragma once
/// Locale-free number text: std::from_chars / std::to_chars where the standard library has
/// them for floating point, and a stand-in built on the C library where it does not (the older
/// libc++ of the web toolchain), which reads and writes the same text.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace rk {

namespace charconv_fallback {

/// Reads a float or double the way from_chars does (no leading space or '+', no hex); false
/// unless the whole range is a number within the type's range.
template <typename T>
bool ParseFloat(const char* first, const char* last, T& out) {
  if (first == last || last - first > 64) return false;
  const char c = *first;
  if (!(c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'i' || c == 'I' || c == 'n' || c == 'N')) return false;
  for (const char* p = first; p != last; ++p)
    if (*p == 'x' || *p == 'X' || *p == ' ' || (*p == '-' && p != first && p[-1] != 'e' && p[-1] != 'E')) return false;
  const char* digits = c == '-' ? first + 1 : first;
  if (digits == last || *digits == '-' || *digits == '+') return false;
  char buf[72];
  std::memcpy(buf, first, static_cast<std::size_t>(last - first));
  buf[last - first] = '\0';
  char* end = nullptr;
  errno = 0;
  T v{};
  if constexpr (std::is_same_v<T, float>) v = std::strtof(buf, &end);
  else v = static_cast<T>(std::strtod(buf, &end));
  if (end != buf + (last - first)) return false;
  if (errno == ERANGE && (v == T{} || v - v != T{})) return false;  // beyond the type's range, as from_chars says
  out = v;
  return true;
}

}  // namespace charconv_fallback

/// Parses the whole of [first, last) as a T (an integer or a float); false if it is not one.
template <typename T>
[[nodiscard]] bool ParseChars(const char* first, const char* last, T& out) {
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>) {
    return charconv_fallback::ParseFloat(first, last, out);
  } else
#endif
  {
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
  }
}

/// `v` with exactly `decimals` digits after the point.
[[nodiscard]] inline std::string FixedText(double v, int decimals) {
  char buf[352];
#if defined(__cpp_lib_to_chars)
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
#else
  // The C library rounds exactly, as to_chars does.
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
#endif
}

}  // namespace rk
