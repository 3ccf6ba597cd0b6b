// A rendered race must not make the GL driver hoard memory: with the software rasterizer on one
// thread (slower than the game hands it frames) the driver queues whatever it is given, so the
// peak resident size of a long run would grow with its length. It stays flat instead.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Peak {
  int status = -1;
  long kilobytes = 0;
};

/// Runs the game offscreen for `frames` frames, the rasterizer on one thread; its peak resident size.
Peak RunRendered(int frames, const fs::path& dataDir) {
  const std::string binary = std::string(RAMKART_BINARY_DIR) + "/ramkart";
  std::vector<std::string> args = {binary, "--offscreen", "--autoplay", "--cohort", "NewEnemyCount", "--seed", "5",
                                   "--frames", std::to_string(frames), "--data-dir", dataDir.string()};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LP_NUM_THREADS", "1", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) ::_exit(127);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  Peak p;
  if (pid < 0) return p;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return p;
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.kilobytes = usage.ru_maxrss;
  return p;
}

TEST(RenderedMemory, ALongRaceOnASlowRasterizerPeaksNoHigherThanAShortOne) {
  const fs::path dir = fs::temp_directory_path() / ("ramkart_memory_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const Peak shortRun = RunRendered(240, dir / "short");
  if (shortRun.status != 0) GTEST_SKIP() << "no offscreen GL context here (status " << shortRun.status << ")";
  const Peak longRun = RunRendered(1200, dir / "long");
  fs::remove_all(dir);
  ASSERT_EQ(longRun.status, 0);
  // 4 s against 20 s of racing, the second with every kart in view: a queue that follows the
  // run's length adds hundreds of megabytes here.
  EXPECT_LT(longRun.kilobytes - shortRun.kilobytes, 40 * 1024)
      << "peak " << shortRun.kilobytes / 1024 << " MB after 240 frames, " << longRun.kilobytes / 1024 << " MB after 1200";
}

}  // namespace
