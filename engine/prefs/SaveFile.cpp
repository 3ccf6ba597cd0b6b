#include "engine/prefs/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rk {

namespace fs = std::filesystem;

namespace {
/// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  /// Closes now, reporting the result (a failed close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};
}  // namespace

SaveFileRead ReadSaveFile(const fs::path& file, std::size_t maxBytes) {
  SaveFileRead r;
  // Non-blocking, so a FIFO opens at once (and is then refused) instead of waiting for a writer.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    // No file, or a path through something that is not a folder: nothing saved there yet.
    if (errno == ENOENT || errno == ENOTDIR) return r;
    r.status = SaveFileRead::Status::Refused;
    r.error = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    r.status = SaveFileRead::Status::Refused;
    r.error = std::strerror(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = SaveFileRead::Status::Refused;
    r.error = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    return r;
  }
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    r.status = SaveFileRead::Status::TooLarge;
    r.error = "larger than " + std::to_string(maxBytes) + " bytes";
    return r;
  }
  // Read to the end whatever the size said, but never past the cap.
  std::string text;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.status = SaveFileRead::Status::Refused;
      r.error = std::strerror(errno);
      return r;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) {
      r.status = SaveFileRead::Status::TooLarge;
      r.error = "larger than " + std::to_string(maxBytes) + " bytes";
      return r;
    }
  }
  r.status = SaveFileRead::Status::Read;
  r.text = std::move(text);
  return r;
}

bool WriteSaveFile(const fs::path& file, const std::string& text, std::string& error, const SaveFileHooks& hooks) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path tmp = file;
  tmp += ".tmp";
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) {
    error = tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  int failure = 0;
  // Write in pieces so a kill can land in the middle of the temporary file, never the real one.
  constexpr std::size_t kChunk = 256;
  while (written < text.size()) {
    const std::size_t n = std::min(kChunk, text.size() - written);
    const ssize_t w = ::write(fd.get(), text.data() + written, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(w);
    if (hooks.onProgress) hooks.onProgress(written);
  }
  if (failure == 0 && ::fsync(fd.get()) != 0) failure = errno;
  if (!fd.Close() && failure == 0) failure = errno;
  if (failure == 0) {
    if (hooks.beforeRename) hooks.beforeRename();
    fs::rename(tmp, file, ec);
  }
  if (failure != 0 || ec) {
    error = file.string() + ": " + (ec ? ec.message() : std::string(std::strerror(failure)));
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
  }
  // Make the rename itself durable, so a power cut right after a save cannot bring back the old file.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

std::optional<fs::path> KeepAside(const fs::path& file, bool move, std::string& error) {
  fs::path aside = file;
  aside += ".corrupt";
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  if (move) {
    fs::rename(file, aside, ec);
  } else {
    fs::copy_file(file, aside, fs::copy_options::none, ec);
  }
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  return aside;
}

bool HasNoControlCharacters(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) return false;
  }
  return true;
}

}  // namespace rk
