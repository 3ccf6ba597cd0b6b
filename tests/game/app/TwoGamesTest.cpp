// Two games side by side in one process: each its own engine and game, scene, state and save
// folder, advanced frame by frame in turn, and each plays exactly what it plays alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/HeadlessServices.h"
#include "engine/core/Engine.h"
#include "engine/core/ResourceFolders.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/app/GameAssets.h"
#include "game/app/RaceSummary.h"
#include "game/app/Scenes.h"
#include "game/core/GameConstant.h"
#include "game/core/GameContext.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRaces = 2;
constexpr int kMaxFrames = kRaces * 150 * 60;

/// One headless autoplay game, as `--headless --autoplay --seed S --data-dir DIR` plays it.
class HeadlessGame {
 public:
  HeadlessGame(std::uint64_t seed, std::optional<std::string> cohort, const std::filesystem::path& dataDir)
      : dataDir_(dataDir) {
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    engine_ = std::make_unique<rk::Engine>();
    engine_->random().Seed(seed);
    engine_->SetPrefs(std::make_unique<rk::PreferenceStore>(dataDir_ / "prefs.json"));
    engine_->SetSdk(std::make_unique<rk::LocalPublisherSdk>(
        *engine_, rk::LocalPublisherSdk::Options{std::move(cohort), rk::AdsMode::Decline, dataDir_}));
    bench::AddHeadlessServices(*engine_);
    log_ = &engine_->AddSystem<RaceLog>(RaceLog::Options{false, 0, nullptr});
    RegisterScenes(*engine_, SceneOptions{true});
    engine_->LoadSceneNow("Preload");
  }
  ~HeadlessGame() {
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
  }

  [[nodiscard]] bool Done() const { return static_cast<int>(summaries.size()) >= kRaces; }

  /// One frame; a race that ended in it is written down without its wall time.
  void Frame() {
    engine_->Frame(kFrame);
    if (log_->racesEnded() > static_cast<long long>(summaries.size())) {
      RaceSummary s = log_->last();
      s.wallMs = 0.0;
      summaries.push_back(FormatRaceSummary(s));
    }
  }

  [[nodiscard]] GameContext& game() { return GameContext::Of(*engine_); }
  [[nodiscard]] rk::Engine& engine() { return *engine_; }
  [[nodiscard]] const std::filesystem::path& dataDir() const { return dataDir_; }

  std::vector<std::string> summaries;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<rk::Engine> engine_;
  RaceLog* log_ = nullptr;
};

std::filesystem::path Folder(const char* name) {
  return std::filesystem::temp_directory_path() / ("ramkart-two-games-" + std::to_string(::getpid()) + "-" + name);
}

void LoadAssets() {
  rk::AssetDir() = RAMKART_ASSET_DIR;
  if (!GameAssets::Loaded()) GameAssets::Load(rk::AssetDir());
}

std::vector<std::string> Alone(std::uint64_t seed, std::optional<std::string> cohort) {
  HeadlessGame g(seed, std::move(cohort), Folder("alone"));
  for (int f = 0; f < kMaxFrames && !g.Done(); ++f) g.Frame();
  return g.summaries;
}

TEST(TwoGames, SideBySideEachPlaysWhatItPlaysAlone) {
  LoadAssets();
  // Different seeds and cohorts (eight karts and twenty), so the games load their races, knock
  // opponents out and finish on different frames.
  const std::vector<std::string> fiveAlone = Alone(5, std::nullopt);
  const std::vector<std::string> nineAlone = Alone(9, std::string("NewEnemyCount"));
  ASSERT_EQ(fiveAlone.size(), static_cast<std::size_t>(kRaces));
  ASSERT_EQ(nineAlone.size(), static_cast<std::size_t>(kRaces));
  ASSERT_NE(fiveAlone, nineAlone);

  HeadlessGame five(5, std::nullopt, Folder("five"));
  HeadlessGame nine(9, std::string("NewEnemyCount"), Folder("nine"));
  for (int f = 0; f < kMaxFrames && !(five.Done() && nine.Done()); ++f) {
    if (!five.Done()) five.Frame();
    if (!nine.Done()) nine.Frame();
  }
  EXPECT_EQ(five.summaries, fiveAlone);
  EXPECT_EQ(nine.summaries, nineAlone);

  // Each game has its own state, scene and save.
  EXPECT_NE(&five.game(), &nine.game());
  ASSERT_TRUE(five.game().cartManager && nine.game().cartManager);
  EXPECT_NE(five.game().cartManager.Get(), nine.game().cartManager.Get());
  EXPECT_EQ(&five.game().cartManager->gameObject().engine(), &five.engine());
  EXPECT_EQ(&nine.game().cartManager->gameObject().engine(), &nine.engine());
  EXPECT_NE(five.game().Progression(), nine.game().Progression());
  for (HeadlessGame* g : {&five, &nine}) {
    rk::PreferenceStore saved(g->dataDir() / "prefs.json");
    EXPECT_EQ(saved.GetInt(GameConstant::levelSaved, 0), g->game().level) << g->dataDir();
    EXPECT_DOUBLE_EQ(saved.GetDouble("coins", -1.0), g->game().coins) << g->dataDir();
  }
}

}  // namespace
}  // namespace game::test
