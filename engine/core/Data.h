#pragma once
/// Reading authored JSON data with errors that name the file, the field path and what was expected.
///
///   rk::DataFile file = rk::DataFile::Load(assets / "sounds.json");   // throws rk::DataError
///   for (const rk::DataNode& s : file.root().Array("sounds")) {
///     std::string name = s.String("name");
///     float volume = s.Float("volume", 0.0f, 1.0f);
///   }
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/math/Math.h"

namespace rk {

/// A bad data file: the message reads "<file>: <field path>: expected <what>".
/// Always one short line: control characters from names or paths in the data are shown as '?'
/// and a message past 1000 characters (a huge key, say) is cut.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(OneLine(message)) {}

 private:
  static std::string OneLine(std::string s) {
    for (char& c : s)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (s.size() > 1000) s = s.substr(0, 997) + "...";
    return s;
  }
};

/// Which values of a document its loader looked at, so that a key nobody reads can be refused.
struct DataReads {
  std::unordered_set<const nlohmann::json*> entered;  ///< objects a key was looked up in
  std::unordered_set<const nlohmann::json*> read;     ///< values looked up by their key
};

class DataNode {
 public:
  DataNode(std::shared_ptr<const std::string> file, const nlohmann::json* value, std::string path,
           std::shared_ptr<DataReads> reads = nullptr)
      : file_(std::move(file)), value_(value), path_(std::move(path)), reads_(std::move(reads)) {}

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::string& file() const { return *file_; }
  [[nodiscard]] const nlohmann::json& json() const { return *value_; }
  [[nodiscard]] bool Has(const std::string& key) const;
  [[nodiscard]] bool IsArray() const { return value_->is_array(); }
  [[nodiscard]] bool IsObject() const { return value_->is_object(); }

  /// Child object or value; missing keys are an error.
  [[nodiscard]] DataNode Child(const std::string& key) const;
  [[nodiscard]] std::optional<DataNode> Optional(const std::string& key) const;
  /// Elements of an array field (or of this node, with an empty key).
  [[nodiscard]] std::vector<DataNode> Array(const std::string& key = "", std::size_t minSize = 0) const;
  [[nodiscard]] std::vector<std::string> Keys() const;

  // Typed fields. Ranges are inclusive; a value outside is an error.
  [[nodiscard]] float Float(const std::string& key) const;
  [[nodiscard]] float Float(const std::string& key, float min, float max) const;
  [[nodiscard]] float FloatOr(const std::string& key, float fallback) const;
  [[nodiscard]] int Int(const std::string& key) const;
  [[nodiscard]] int Int(const std::string& key, int min, int max) const;
  [[nodiscard]] int IntOr(const std::string& key, int fallback) const;
  [[nodiscard]] bool Bool(const std::string& key) const;
  [[nodiscard]] bool BoolOr(const std::string& key, bool fallback) const;
  [[nodiscard]] std::string String(const std::string& key) const;
  [[nodiscard]] std::string StringOr(const std::string& key, const std::string& fallback) const;
  [[nodiscard]] Vec2 Vec2Field(const std::string& key) const;  ///< [x, y]
  [[nodiscard]] Vec2 Vec2Field(const std::string& key, float min, float max) const;  ///< each part in min..max
  /// A range [low, high] with min <= low <= high <= max.
  [[nodiscard]] Vec2 RangeField(const std::string& key, float min, float max) const;
  [[nodiscard]] Vec2 RangeField(const std::string& key) const;  ///< [low, high] with low <= high
  [[nodiscard]] Vec2 RangeOr(const std::string& key, const Vec2& fallback, float min, float max) const;
  [[nodiscard]] Vec3 Vec3Field(const std::string& key) const;  ///< [x, y, z]
  [[nodiscard]] Vec3 Vec3Field(const std::string& key, float min, float max) const;  ///< each part in min..max
  [[nodiscard]] Vec3 Vec3Or(const std::string& key, const Vec3& fallback) const;
  [[nodiscard]] Vec3 Vec3Or(const std::string& key, const Vec3& fallback, float min, float max) const;
  /// A file named by this field: a plain relative path ("sounds/Coin.wav") that stays inside
  /// `root` once links are followed. Returns root / path; anything else is an error.
  [[nodiscard]] std::filesystem::path AssetPath(const std::string& key, const std::filesystem::path& root) const;
  /// Colour as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  [[nodiscard]] Vec4 Color(const std::string& key) const;
  [[nodiscard]] Vec4 ColorOr(const std::string& key, const Vec4& fallback) const;

  // This node's own value. Numbers are checked before they are narrowed: an integer must fit an
  // int exactly and a float must be finite and within float range.
  [[nodiscard]] float AsFloat() const;
  [[nodiscard]] int AsInt() const;
  [[nodiscard]] std::int64_t AsInt64() const;
  [[nodiscard]] std::string AsString() const;
  [[nodiscard]] Vec2 AsVec2() const;
  [[nodiscard]] Vec3 AsVec3() const;
  [[nodiscard]] Vec4 AsColor() const;

  /// Throws a DataError for this node (or its field key) saying what was expected.
  [[noreturn]] void Fail(const std::string& expected, const std::string& key = "") const;
  /// The same without the "found ..." part, for messages that say themselves what was wrong.
  [[noreturn]] void Reject(const std::string& expected, const std::string& key = "") const;

 private:
  [[nodiscard]] std::string ChildPath(const std::string& key) const;
  [[nodiscard]] const nlohmann::json& Field(const std::string& key) const;
  /// Notes that this object's `key` was looked up (and its value read, when present).
  void NoteRead(const nlohmann::json* child) const;
  std::shared_ptr<const std::string> file_;
  const nlohmann::json* value_;
  std::string path_;
  std::shared_ptr<DataReads> reads_;
};

/// A loaded data file; keeps the parsed document alive for its nodes.
class DataFile {
 public:
  /// Reads and parses the file; a missing file or bad JSON is a DataError.
  [[nodiscard]] static DataFile Load(const std::filesystem::path& file);
  /// Parses text as though read from `name` (for tests and generated data).
  [[nodiscard]] static DataFile Parse(const std::string& text, const std::string& name);
  [[nodiscard]] DataNode root() const { return DataNode(name_, doc_.get(), "", reads_); }

  /// The one policy for keys: once the loader is done, a key of an object it read that it never
  /// looked up is unknown (a misspelling, a field that no longer exists) and is refused with a
  /// DataError naming the file and the field. Objects read whole as values (a curve's keys, a
  /// colour) are the loader's own business.
  void RefuseUnread() const;

 private:
  std::shared_ptr<const std::string> name_;
  std::shared_ptr<const nlohmann::json> doc_;
  std::shared_ptr<DataReads> reads_;
};

/// Size caps of the files that game data is read from.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 4u << 20;
inline constexpr std::uintmax_t kMaxAssetFileBytes = 32u << 20;

/// Reads a whole data file: only a regular file of at most `maxBytes` (a link to one is fine).
/// A missing file, a folder, a device, a FIFO, an unreadable or too large file is a DataError
/// "<file>: (file): expected <what> (<why>)". Never blocks on a FIFO or reads a device.
[[nodiscard]] std::string ReadDataFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                       const std::string& what);

/// Why `relative` is not a plain relative path inside an asset folder, or empty when it is one:
/// not empty, not absolute, no "." or ".." parts, no backslashes or control characters.
[[nodiscard]] std::string AssetPathProblem(const std::string& relative);
/// The same, and also when root / relative leads out of `root` once links are followed.
[[nodiscard]] std::string AssetPathProblem(const std::filesystem::path& root, const std::string& relative);

/// The asset folder the game reads (set from --assets or the build's default).
[[nodiscard]] std::filesystem::path& AssetDir();

}  // namespace rk
