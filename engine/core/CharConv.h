#pragma once
/// Locale-free number text: std::from_chars / std::to_chars where the standard library has
/// them for floating point, and a stand-in built on the C library where it does not (the older
/// libc++ of the web toolchain). The stand-in gives the same text: the shortest that reads back
/// as the same float, fixed or scientific by length, fixed on a tie.
#include <charconv>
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
  const float v = std::strtof(buf, &end);
  if (end != buf + (last - first)) return false;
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
  // sci is "-d.ddde+XX": split it into the sign, the significant digits and the exponent.
  std::string s = sci;
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string mantissa = s.substr(0, e);
  std::string sig = mantissa;
  if (sig.size() > 1) sig.erase(1, 1);  // drop the point
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
  // Scientific: d[.ddd]e(+|-)XX with at least two exponent digits.
  std::string scientific = sig.substr(0, 1);
  if (sig.size() > 1) scientific += "." + sig.substr(1);
  char ex[8];
  std::snprintf(ex, sizeof ex, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += ex;
  // Fixed: the same digits with the point moved.
  std::string fixed;
  const int n = static_cast<int>(sig.size());
  if (sig == "0") {
    fixed = "0";
  } else if (exponent >= n - 1) {
    fixed = sig + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
  } else if (exponent >= 0) {
    fixed = sig.substr(0, static_cast<std::size_t>(exponent + 1)) + "." + sig.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + sig;
  }
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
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
