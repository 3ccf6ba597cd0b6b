#pragma once
/// The player's persistent key-value store: ints, floats and strings in one JSON file.
///
/// Saves are atomic (temporary file, flush, rename), so a process killed in the middle of a
/// save leaves the previous save readable. Loading keeps what it can:
/// - a file that cannot be parsed at all is moved aside as "<file>.corrupt" (never overwritten;
///   later ones get a number) and the store starts empty;
/// - a value of the wrong type or out of range (an int past the int range, a float that is not
///   finite or past the float range) resets that key alone; a copy of the file is kept aside the
///   same way and the next save writes the rest back;
/// - a file that is there but cannot be read (not a regular file, permissions, I/O error) is left
///   alone: readError() says why and Save() refuses to replace it.
/// Non-finite floats are never stored, so every save can be read back.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
  /// A value that is not finite is refused (the key keeps its value) and false returned.
  bool SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  [[nodiscard]] bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Writes the store to its file; false (with a message on standard error) when it could not,
  /// or when the file found at start-up could not be read.
  bool Save();
  /// Saves only when something changed since the last save.
  bool SaveIfDirty();
  [[nodiscard]] bool dirty() const { return dirty_; }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  /// Where the unreadable file found at start-up was moved, if one was.
  [[nodiscard]] const std::optional<std::filesystem::path>& quarantined() const { return quarantined_; }

  /// Why the file that is there could not be read; the game must not run over it.
  [[nodiscard]] const std::optional<std::string>& readError() const { return readError_; }
  /// Keys reset at start-up because their values were bad, as "section.key".
  [[nodiscard]] const std::vector<std::string>& resetKeys() const { return resetKeys_; }

  /// Called after each save that reached the file (the browser build copies the folder to its
  /// lasting storage then).
  std::function<void()> onSaved;
  /// Test hook: called with the number of bytes written so far while a save writes its temporary file.
  std::function<void(std::size_t)> onSaveProgress;
  /// Test hook: called once the temporary file is complete, just before it replaces the save.
  std::function<void()> onBeforeRename;

 private:
  struct Value {
    enum class Type { Int, Float, String } type = Type::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
  };
  void Load();
  void Quarantine(const std::string& why);
  void LoadText(const std::string& text);

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  std::optional<std::filesystem::path> quarantined_;
  std::optional<std::string> readError_;
  std::vector<std::string> resetKeys_;
  bool warnedNonFinite_ = false;
};

}  // namespace rk
