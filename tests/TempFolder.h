#pragma once
// A fresh, empty folder for each test, removed afterwards. It is named after the process and
// the test, so tests that ctest runs side by side never share one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rk::test {

class TempFolder : public ::testing::Test {
 public:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "ramkart-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests are named "A/B"
    dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static void Write(const std::filesystem::path& f, const std::string& text) {
    std::ofstream(f, std::ios::binary) << text;
  }
  [[nodiscard]] static std::string Read(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }

  std::filesystem::path dir;
};

/// Ways to put something at a path that cannot be read as a file: nothing that reads it may
/// block, read forever or replace it.
struct UnreadableKind {
  const char* name;
  void (*make)(const std::filesystem::path&);
};
inline constexpr UnreadableKind kUnreadableKinds[] = {
    {"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
    {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }},
    {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); }},
    {"link to itself", [](const std::filesystem::path& f) { std::filesystem::create_symlink(f, f); }},
};

}  // namespace rk::test
