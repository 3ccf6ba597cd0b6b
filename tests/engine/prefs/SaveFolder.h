#pragma once
// A fresh folder for one test's save files, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rk::test {

class SaveFolder : public ::testing::Test {
 public:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("ramkart-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& text) const { Write(file, text); }
  static void Write(const std::filesystem::path& f, const std::string& text) {
    std::ofstream(f, std::ios::binary) << text;
  }
  [[nodiscard]] static std::string Read(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }
  std::filesystem::path dir, file;
};

}  // namespace rk::test
