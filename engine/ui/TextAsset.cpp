/*
 * Holds a text file that has been checked once, so later readers can split it without checking
 * again. Load reads the bytes and hands them to FromText, which decodes from start to end while
 * counting lines and lets Fail throw at the first bad character.
 */
#include "engine/ui/TextAsset.h"

#include "engine/ui/Utf8.h"

namespace rk {

TextAssetPtr TextAsset::Load(const std::filesystem::path& file) {
  return FromText(ReadDataFile(file, kMaxBytes, "a readable UTF-8 text file"), file.string());
}

TextAssetPtr TextAsset::FromText(std::string text, std::string name) {
  // The object is built before the checks because Fail needs its stored name. If a check throws,
  // the shared pointer frees it.
  std::shared_ptr<const TextAsset> asset(new TextAsset(std::move(text), std::move(name)));
  const std::string& s = asset->text_;
  std::size_t line = 1;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    const char32_t cp = utf8::Next(s, pos);
    // A real U+FFFD is three bytes; the reader gives it for one malformed byte too.
    if (cp == 0xFFFD && pos - start != 3) asset->Fail(line, "UTF-8 text (found a malformed byte)");
    if (cp == U'\n') {
      ++line;
      continue;
    }
    if (cp == U'\r') asset->Fail(line, "line feeds alone as line breaks (found a carriage return)");
    if (utf8::IsControl(cp)) asset->Fail(line, "text without control characters");
  }
  return asset;
}

// Text without a line feed gives one piece, so an empty text yields one empty string.
std::vector<std::string> TextAsset::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text_.substr(start));
      return lines;
    }
    lines.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
}

void TextAsset::Fail(std::size_t line, const std::string& expected) const {
  throw DataError(name_ + ": line " + std::to_string(line) + ": expected " + expected);
}

}  // namespace rk
