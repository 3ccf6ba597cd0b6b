#pragma once
/// The player's persistent key-value store: ints, floats and strings in one JSON file.
///
/// Saves are atomic (temporary file, flush, rename), so a process killed in the middle of a
/// save leaves the previous save readable. Each save first copies the previous good save to
/// "<file>.bak". Loading keeps what it can:
/// - a file that cannot be used at all (not JSON, not an object, none of the "ints", "floats" or
///   "strings" sections) is moved aside as "<file>.corrupt" (never overwritten; later ones get a
///   number) and the store recovers from the backup, or starts empty when that is unusable too;
/// - a file in a shape not fully read (unknown sections, a bad "version") keeps what it can and a
///   copy is kept aside the same way, before any save writes over it;
/// - a file written by a newer version is read as far as it can be and never written over:
///   every save fails, saying why;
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
  /// Floats are kept as doubles (the same JSON numbers), so a balance stays exact.
  [[nodiscard]] double GetDouble(const std::string& key, double fallback = 0.0) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int value);
  /// A value that is not finite is refused (the key keeps its value) and false returned.
  bool SetFloat(const std::string& key, float value);
  bool SetDouble(const std::string& key, double value);
  void SetString(const std::string& key, const std::string& value);
  [[nodiscard]] bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Brings a loaded value into lo..hi: one out of range is clamped, named in one line on
  /// standard error, the file as loaded is kept aside and the store marked for saving. True when
  /// the value was changed; a missing key or one of another type is left alone.
  bool ClampInt(const std::string& key, int lo, int hi);
  bool ClampDouble(const std::string& key, double lo, double hi);

  /// Writes the store to its file; false (with a message on standard error) when it could not,
  /// or when the file found at start-up could not be read. A failed save keeps everything in
  /// memory and dirty, so the next save tries again.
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
  /// Why the last save did not reach lasting storage; empty once a save has.
  [[nodiscard]] const std::optional<std::string>& saveError() const { return saveError_; }
  /// The lasting storage behind the file (the browser's) failed to take a save, or took one again.
  void SetStorageError(std::optional<std::string> error);
  /// Where the previous good save is kept.
  [[nodiscard]] std::filesystem::path backupFile() const;
  /// The file was written by a newer version of the game: it is never written over.
  [[nodiscard]] bool writtenByNewerVersion() const { return newerVersion_.has_value(); }
  /// The save was recovered from the backup at start-up.
  [[nodiscard]] bool recovered() const { return recovered_; }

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
    double f = 0.0;
    std::string s;
  };
  enum class Loaded { Clean, Repaired, Unusable };
  void Load();
  [[nodiscard]] std::optional<std::string> MoveAside(const std::filesystem::path& from, const std::string& why);
  [[nodiscard]] std::string RecoverFromBackup();
  Loaded LoadText(const std::filesystem::path& from, const std::string& text, std::string& why);
  void KeepLoadedCopy();
  /// Tells the player a loaded value was out of range (what it was and became) and keeps a copy
  /// of the file as loaded; false when nothing moved.
  bool Clamped(const std::string& key, const std::optional<std::string>& moved);
  void SaveFailed(const std::string& error);

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  std::optional<std::filesystem::path> quarantined_;
  std::optional<std::string> readError_;
  std::vector<std::string> resetKeys_;
  bool warnedNonFinite_ = false;
  std::filesystem::path loadedFrom_;        ///< the file the values came from
  bool loadedCopyKept_ = false;             ///< a copy of it is already kept aside
  std::optional<std::string> goodText_;     ///< the text of the good save now in the file
  std::optional<std::string> newerVersion_; ///< why saves may not replace the file
  std::optional<std::string> saveError_;
  bool storageError_ = false;  ///< saveError_ came from the lasting storage behind the file
  bool recovered_ = false;
};

}  // namespace rk
