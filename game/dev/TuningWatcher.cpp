/*
 * Polls modification times and runs a file's apply function when its time differs from the one
 * last seen. Poll limits the rate, CheckNow compares, and Reload turns the result or the exception
 * into the status text.
 */
#include "game/dev/TuningWatcher.h"

#include <exception>
#include <system_error>

#include "engine/core/Data.h"

namespace game::dev {

namespace {
constexpr double kPollSeconds = 1.0;  // how often the files' times are looked at

std::filesystem::file_time_type ModifiedAt(const std::filesystem::path& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  return ec ? std::filesystem::file_time_type{} : t;
}
}  // namespace

void TuningWatcher::Watch(std::filesystem::path path, Apply apply) {
  File f;
  // Read before the path is moved away.
  f.seen = ModifiedAt(path);
  f.path = std::move(path);
  f.apply = std::move(apply);
  f.status = "as loaded at start-up";
  files_.push_back(std::move(f));
}

void TuningWatcher::Poll(double now) {
  if (now - lastPoll_ < kPollSeconds) return;
  lastPoll_ = now;
  CheckNow();
}

void TuningWatcher::CheckNow() {
  for (File& f : files_) {
    const auto t = ModifiedAt(f.path);
    if (t != f.seen) {
      // Noted before reading, so a refused file isn't tried again every second, just after its
      // next save.
      f.seen = t;
      Reload(f);
    }
  }
}

void TuningWatcher::Reload(File& f) {
  ++f.reloads;
  // A bad edit is an everyday thing while tuning: it is shown, never fatal.
  try {
    const rk::DataFile data = rk::DataFile::Load(f.path);
    f.status = f.apply(data.root());
    f.ok = true;
  } catch (const rk::DataError& e) {
    f.ok = false;
    f.status = std::string("refused: ") + e.what();
  } catch (const std::exception& e) {
    f.ok = false;
    // Other errors may not name the file, so the path is added.
    f.status = std::string("refused: ") + f.path.string() + ": " + e.what();
  }
}

}  // namespace game::dev
