#pragma once
/// The player's persistent key-value store: ints, floats and strings in one JSON file.
///
/// Saves are atomic (temporary file, flush, rename), so a process killed in the middle of a
/// save leaves the previous save readable. A file that cannot be parsed is kept aside as
/// "<file>.corrupt" (never overwritten; later ones get a number) and the store starts empty.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace rk {

class PreferenceStore {
 public:
  /// An in-memory store that never touches the disk.
  PreferenceStore() = default;
  /// A store backed by the file; loads it now if it exists.
  explicit PreferenceStore(std::filesystem::path file);

  [[nodiscard]] int GetInt(const std::string& key, int fallback = 0) const;
  [[nodiscard]] float GetFloat(const std::string& key, float fallback = 0.0f) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  [[nodiscard]] bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Writes the store to its file; false (with a message on standard error) when it could not.
  bool Save();
  /// Saves only when something changed since the last save.
  bool SaveIfDirty();
  [[nodiscard]] bool dirty() const { return dirty_; }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  /// Where the unreadable file found at start-up was moved, if one was.
  [[nodiscard]] const std::optional<std::filesystem::path>& quarantined() const { return quarantined_; }

  /// Test hook: called with the number of bytes written so far while a save writes its temporary file.
  std::function<void(std::size_t)> onSaveProgress;

 private:
  struct Value {
    enum class Type { Int, Float, String } type = Type::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
  };
  void Load();
  void Quarantine(const std::string& why);

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  std::optional<std::filesystem::path> quarantined_;
};

}  // namespace rk
