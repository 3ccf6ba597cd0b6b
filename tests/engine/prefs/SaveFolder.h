#pragma once
// A fresh folder for one test's save files, removed afterwards: `file` is the store's file.
#include "tests/TempFolder.h"

namespace rk::test {

class SaveFolder : public TempFolder {
 public:
  void SetUp() override {
    TempFolder::SetUp();
    file = dir / "prefs.json";
  }
  using TempFolder::Write;
  void Write(const std::string& text) const { Write(file, text); }
  std::filesystem::path file;
};

}  // namespace rk::test
