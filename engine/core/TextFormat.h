#pragma once
/// Composite text formatting for the interface: "{0} of {1}" filled from arguments, and the two
/// number forms the screens print (general decimal form, and one decimal rounded half to even).
///
///   rk::Format("{0}<size=70> {1}</size>", {"1", "ST"})     -> "1<size=70> ST</size>"
///   rk::FormatGeneral(1.5)                                  -> "1.5"
///   rk::FormatOneDecimal(1.35f)                             -> "1.4"
#include <initializer_list>
#include <string>
#include <string_view>

namespace rk {

/// Replaces each "{n}" (n a decimal index) with args[n]. "{{" and "}}" write one brace. A
/// placeholder with no argument, or a brace that opens nothing, is kept as written, so an
/// authored format with a typo shows the typo instead of failing the frame.
[[nodiscard]] std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

/// A number in general decimal form with at most `significantDigits` significant digits: no
/// trailing zeros, no decimal point for whole numbers, exponent form only past the digits
/// (2 -> "2", 1.5 -> "1.5", 1234567.0 -> "1234567", 0.1f widened -> "0.1").
[[nodiscard]] std::string FormatGeneral(double value, int significantDigits = 7);

/// The value rounded to one decimal place with ties to the even digit, then written in general
/// decimal form (3 -> "3", 1.25 -> "1.2", 2.05f -> "2", 1.35f -> "1.4"). The single-precision
/// value is widened exactly before rounding, so its exact binary value decides a tie.
[[nodiscard]] std::string FormatOneDecimal(double value);

/// A whole number with no decimals, rounded half away from zero ("$12" from 12.5 is "13").
[[nodiscard]] std::string FormatWhole(double value);

/// prefix followed by text ("$" and "12" -> "$12"). Out of line: g++ 12 warns falsely when
/// short concatenations like these are inlined.
[[nodiscard]] std::string Prefixed(std::string_view prefix, std::string_view text);

}  // namespace rk
