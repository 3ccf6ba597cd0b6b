#pragma once
/// Locale-free number text: std::from_chars / std::to_chars where the standard library has
/// them for floating point, and a stand-in built on the C library where it does not (the older
/// libc++ of the web toolchain). The stand-in gives the same text: the shortest that reads back
/// as the same float, fixed or scientific by length, fixed on a tie.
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

/// Reads a float the way from_chars does (no leading space or '+', no hex); false unless the
/// whole range is a number.
inline bool ParseFloat(const char* first, const char* last, float& out) {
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
  const float v = std::strtof(buf, &end);
  if (end != buf + (last - first)) return false;
  if (errno == ERANGE && (v == 0.0f || v - v != 0.0f)) return false;  // beyond the float range, as from_chars says
  out = v;
  return true;
}

/// The shortest round-trip text of a float, as std::to_chars(first, last, v) writes it.
inline std::string ShortestFloat(float v) {
  char sci[32];
  int digits = 1;
  for (; digits <= 9; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
    if (std::strtof(sci, nullptr) == v) break;
  }
  if (v != v || v - v != 0.0f) return sci;  // nan, inf, -inf
  // sci is "[-]d[.ddd]e(+|-)XX": take the sign, the significant digits and the exponent.
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  char sig[16] = {};
  int n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') sig[n++] = *p;
  const int exponent = std::atoi(p + 1);
  while (n > 1 && sig[n - 1] == '0') --n;
  char scientific[32] = {}, fixed[64] = {};
  // Scientific: d[.ddd]e(+|-)XX, at least two exponent digits.
  int s = 0;
  scientific[s++] = sig[0];
  if (n > 1) {
    scientific[s++] = '.';
    for (int i = 1; i < n; ++i) scientific[s++] = sig[i];
  }
  s += std::snprintf(scientific + s, sizeof scientific - static_cast<std::size_t>(s), "e%c%02d", exponent < 0 ? '-' : '+',
                     std::abs(exponent) % 100);
  // Fixed: the same digits with the point moved (float exponents stay within -45..38).
  int f = 0;
  if (n == 1 && sig[0] == '0') {
    fixed[f++] = '0';
  } else if (exponent >= n - 1) {
    // A whole number is written with all its digits, exactly (as many as the exponent says).
    f = std::snprintf(fixed, sizeof fixed, "%.0f", std::fabs(static_cast<double>(v)));
  } else if (exponent >= 0) {
    for (int i = 0; i < n; ++i) {
      fixed[f++] = sig[i];
      if (i == exponent) fixed[f++] = '.';
    }
  } else {
    fixed[f++] = '0';
    fixed[f++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) fixed[f++] = '0';
    for (int i = 0; i < n; ++i) fixed[f++] = sig[i];
  }
  std::string out = negative ? "-" : "";
  if (s < f) out.append(scientific, static_cast<std::size_t>(s));
  else out.append(fixed, static_cast<std::size_t>(f));
  return out;
}

}  // namespace charconv_fallback

/// Parses the whole of [first, last) as a T (an integer or a float); false if it is not one.
template <typename T>
[[nodiscard]] bool ParseChars(const char* first, const char* last, T& out) {
#if !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<T>) {
    float v = 0.0f;
    if (!charconv_fallback::ParseFloat(first, last, v)) return false;
    out = static_cast<T>(v);
    return true;
  } else
#endif
  {
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
  }
}

/// The shortest text that reads back as the same float.
[[nodiscard]] inline std::string ShortestText(float v) {
#if defined(__cpp_lib_to_chars)
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
#else
  return charconv_fallback::ShortestFloat(v);
#endif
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
