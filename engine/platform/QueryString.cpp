/*
 * Splits the query at "&" and each part at its first "=" before decoding, so an escaped "&" or "="
 * stays inside its name or value; one bad escape fails the whole query.
 */
#include "engine/platform/QueryString.h"

namespace rk {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view s, std::string& error) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // The length test comes first so that neither digit is read past the end. "%2F" gives 2 * 16
      // + 15 = 47, a slash.
      if (s.size() - i < 3 || HexDigit(s[i + 1]) < 0 || HexDigit(s[i + 2]) < 0) {
        error = "bad escape in the page address: \"" + std::string(s.substr(i, 3)) + "\" (expected % and two hex digits)";
        return std::nullopt;
      }
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> QueryToArguments(std::string_view query, std::string& error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> args;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // Without the npos case, amp + 1 would wrap to 0 and the loop would never end.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const auto name = Decode(part.substr(0, eq), error);
    if (!name) return std::nullopt;
    args.push_back("--" + *name);
    // "seed=" adds an empty value argument, while "seed" alone adds none.
    if (eq != std::string_view::npos) {
      const auto value = Decode(part.substr(eq + 1), error);
      if (!value) return std::nullopt;
      args.push_back(*value);
    }
  }
  return args;
}

}  // namespace rk
