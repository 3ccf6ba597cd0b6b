#pragma once
// Tuning files under assets/ that the developer inspector watches: each is read again when its
// modification time changes and handed to the running game; a file the loader refuses leaves the
// game as it was and keeps the loader's message for the inspector to show.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rk {
class DataNode;
}

namespace game::dev {

class TuningWatcher {
 public:
  /// Reads the file's root and applies it to the game; throws rk::DataError (naming the file and
  /// field) to refuse it. Returns what it did, for the panel.
  using Apply = std::function<std::string(const rk::DataNode& root)>;

  struct File {
    std::filesystem::path path;
    Apply apply;
    std::filesystem::file_time_type seen{};  ///< modification time last read
    bool ok = true;                          ///< the last reading was taken
    std::string status;                      ///< what the last reading did, or why it was refused
    int reloads = 0;                         ///< readings since the start, refused ones included
  };

  /// Watches `path`; its current modification time counts as read (the game loaded it at start).
  void Watch(std::filesystem::path path, Apply apply);
  /// Once a second of `now` (seconds, any clock): reads again every file whose time changed.
  void Poll(double now);
  /// Reads every changed file now.
  void CheckNow();
  /// Reads one file again whether or not it changed.
  void Reload(File& file);

  [[nodiscard]] std::vector<File>& files() { return files_; }

 private:
  std::vector<File> files_;
  double lastPoll_ = -1.0e9;
};

}  // namespace game::dev
