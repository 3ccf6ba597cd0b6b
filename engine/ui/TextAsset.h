#pragma once
/// An authored plain-text file read whole: UTF-8, one entry per line (a list of names).
///
///   rk::TextAssetPtr names = rk::TextAsset::Load(rk::AssetDir() / "names.txt");
///   for (const std::string& line : names->Lines()) ...
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Data.h"

namespace rk {

class TextAsset {
 public:
  /// Biggest text file read.
  static constexpr std::uintmax_t kMaxBytes = 1u << 20;

  /// Reads a regular file of at most kMaxBytes through rk::ReadDataFile. The text must be valid
  /// UTF-8 without control characters other than the line feed; anything else is an rk::DataError
  /// "<file>: line N: expected ..." naming the first bad line.
  [[nodiscard]] static std::shared_ptr<const TextAsset> Load(const std::filesystem::path& file);
  /// The same checks over text already in memory, as though read from `name`.
  [[nodiscard]] static std::shared_ptr<const TextAsset> FromText(std::string text, std::string name);

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  /// The text split at each line feed (U+000A), empty pieces included: "a\nb\n" is "a", "b", "".
  [[nodiscard]] std::vector<std::string> Lines() const;

  /// Throws the file's DataError for a 1-based line.
  [[noreturn]] void Fail(std::size_t line, const std::string& expected) const;

 private:
  TextAsset(std::string text, std::string name) : text_(std::move(text)), name_(std::move(name)) {}
  std::string text_;
  std::string name_;
};

using TextAssetPtr = std::shared_ptr<const TextAsset>;

}  // namespace rk
