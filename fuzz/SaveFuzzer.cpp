// The save readers: prefs.json (even first byte) and sdk.json (odd). Whatever the file holds,
// loading keeps what it can, and what the game then writes reads back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fs::path dir = fuzz::ScratchDir() / "save";
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (data[0] % 2 == 0) {
    const fs::path file = dir / "prefs.json";
    fuzz::WriteFile(file, data + 1, size - 1);
    {
      rk::PreferenceStore store(file);
      Check(!store.readError());
      const int level = store.GetInt("level");
      store.SetInt("level", level < std::numeric_limits<int>::max() ? level + 1 : level);
      if (store.writtenByNewerVersion()) {
        // A newer version's file is never written over.
        Check(!store.Save() && store.saveError().has_value());
        return 0;
      }
      Check(store.Save());
    }
    rk::PreferenceStore again(file);
    Check(!again.quarantined() && again.resetKeys().empty() && !again.dirty());
  } else {
    static rk::Engine engine;
    fuzz::WriteFile(dir / "sdk.json", data + 1, size - 1);
    const std::string first = rk::LocalPublisherSdk(engine, {std::nullopt, rk::AdsMode::Never, dir}).cohort();
    Check(!fs::exists(dir / "sdk.json.tmp"));
    fs::remove(dir / "sdk.json.corrupt");
    Check(rk::LocalPublisherSdk(engine, {std::nullopt, rk::AdsMode::Never, dir}).cohort() == first);
    Check(!fs::exists(dir / "sdk.json.corrupt"));
  }
  return 0;
}
