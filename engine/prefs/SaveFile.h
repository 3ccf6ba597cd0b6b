#pragma once
/// Reading and writing the small files the game keeps between runs (the save, the SDK's settings).
///
/// Reads never block and never grow without bound: only a regular file is read, up to a size cap.
/// Writes are atomic: a temporary file, flushed, then renamed over the old one, so a process killed
/// at any moment leaves either the old file or the new one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rk {

/// Largest save file read; ours are a few kilobytes.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{1} << 20;

struct SaveFileRead {
  enum class Status {
    Missing,   ///< no file there: a first start
    Read,      ///< `text` holds the whole file
    TooLarge,  ///< a regular file past the cap: not one of ours, treat it as corrupt
    Refused,   ///< there but unreadable (not a regular file, permissions, I/O error): never replace it
  };
  Status status = Status::Missing;
  std::string text;
  std::string error;  ///< why, for TooLarge and Refused
};

/// Reads the file without following it into a device or a FIFO.
[[nodiscard]] SaveFileRead ReadSaveFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxSaveFileBytes);

/// Hooks a test can use to stop the process at a precise point of a save.
struct SaveFileHooks {
  std::function<void(std::size_t)> onProgress;  ///< bytes of the temporary file written so far
  std::function<void()> beforeRename;           ///< the temporary file is complete and flushed
};

/// Writes `text` to `file` atomically; false with `error` set when it could not (the old file stays).
[[nodiscard]] bool WriteSaveFile(const std::filesystem::path& file, const std::string& text, std::string& error,
                                 const SaveFileHooks& hooks = {});

/// Copies the file to "<file>.corrupt" (then ".corrupt.1", ...; never over an earlier one) or,
/// with `move`, renames it there. Returns where it went, or nullopt with `error` set.
[[nodiscard]] std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file, bool move,
                                                             std::string& error);

/// True when the text holds no control characters (C0, DEL, C1); the text must be valid UTF-8.
[[nodiscard]] bool HasNoControlCharacters(const std::string& text);

}  // namespace rk
