#pragma once
/// A page address's query string as command-line arguments, so the browser build takes the same
/// flags as the desktop one and the same parser checks them:
///   "?autoplay&races=3&seed=7"  ->  {"--autoplay", "--races", "3", "--seed", "7"}
/// Names and values are URL-decoded ("%2F", "+" for a space); empty parts ("&&") are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

/// Nullopt with `error` set when an escape is malformed ("%G1", a "%" near the end).
[[nodiscard]] std::optional<std::vector<std::string>> QueryToArguments(std::string_view query, std::string& error);

}  // namespace rk
