#pragma once
/// UTF-8 helpers for text entry and text layout.
#include <string>
#include <string_view>

namespace rk::utf8 {

/// Reads the code point at `pos` and moves past it; malformed bytes read as U+FFFD, one byte each.
[[nodiscard]] char32_t Next(std::string_view text, std::size_t& pos);
void Append(std::string& out, char32_t cp);
/// Number of code points.
[[nodiscard]] std::size_t Length(std::string_view text);
/// Byte offset where the last code point starts (text.size() when empty).
[[nodiscard]] std::size_t LastStart(std::string_view text);
/// Control characters (C0, DEL, C1) and line or paragraph separators: never typed into a field.
[[nodiscard]] bool IsControl(char32_t cp);
/// The text's whole characters that are no controls, at most `limit` of them (0: no limit). A
/// broken sequence reads as U+FFFD, which counts as a control: only whole characters are kept.
[[nodiscard]] std::string WithoutControls(std::string_view text, std::size_t limit = 0);
/// Well-formed UTF-8 without controls: the text WithoutControls leaves as it is.
[[nodiscard]] bool IsClean(std::string_view text);

}  // namespace rk::utf8
