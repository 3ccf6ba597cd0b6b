#include "game/core/GameContext.h"
#include "game/app/RaceSummary.h"

#include <algorithm>
#include <charconv>

#include "engine/core/CharConv.h"
#include "engine/core/TextFormat.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/race/GameState.h"
#include "game/race/LevelController.h"
#include "game/race/LevelManager.h"
#include "game/progression/UserProgression.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/screens/UserInterfaceController.h"

namespace game {

namespace {
/// The shortest text that reads back as the same float: the line is the same on every replay.
/// Up to six significant digits: the coin sums gather float error (227.69998 reads 227.7).
std::string Number(float v) { return rk::FormatGeneral(static_cast<double>(v), 6); }

std::string Fixed(double v, int decimals) { return rk::FixedText(v, decimals); }
}  // namespace

std::string FormatRaceSummary(const RaceSummary& s) {
  std::string line = "{\"race\":" + std::to_string(s.race);
  line += ",\"level\":" + std::to_string(s.level);
  line += ",\"track\":\"" + s.track + "\"";
  line += std::string(",\"result\":\"") + (s.won ? "won" : "lost") + "\"";
  line += ",\"place\":" + std::to_string(s.place);
  line += ",\"karts\":" + std::to_string(s.karts);
  line += ",\"kills\":" + std::to_string(s.kills);
  line += ",\"pickups\":" + std::to_string(s.pickups);
  line += ",\"fevers\":" + std::to_string(s.fevers);
  line += ",\"jumps\":" + std::to_string(s.jumps);
  line += ",\"coins\":" + Number(s.coins);
  line += ",\"multiplier\":" + Number(s.multiplier);
  line += ",\"upgrades\":" + std::to_string(s.upgrades);
  line += ",\"revives\":" + std::to_string(s.revives);
  line += std::string(",\"multiplied\":") + (s.multiplied ? "1" : "0");
  line += ",\"race_seconds\":" + Fixed(s.raceSeconds, 3);
  line += ",\"wall_ms\":" + Fixed(s.wallMs, 1);
  line += ",\"kart_overlap_m\":" + Fixed(s.kartOverlapM, 3);
  return line + "}";
}

void RaceLog::RaceEnded(RaceSummary summary, rk::Engine& engine) {
  summary.race = ++ended_;
  summary.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - loadedAt_).count();
  last_ = summary;
  if (options_.print && options_.out) {
    const std::string line = FormatRaceSummary(summary) + "\n";
    std::fputs(line.c_str(), options_.out);
    std::fflush(options_.out);
  }
  if (options_.races > 0 && ended_ >= options_.races) engine.RequestQuit();
}

void RaceReporter::Awake() {
  if (RaceLog* log = gameObject().engine().GetSystem<RaceLog>()) log->RaceLoaded();
  // The level the race is played at: before a win raises it.
  GameContext::Of(*this).OnPreGame.Add(*this, [this] { level_ = GameContext::Of(*this).level; });
  GameContext::Of(*this).OnInGame.Add(*this, [this] { OnRaceStarted(); });
  GameContext::Of(*this).OnGameEnd.Add(*this, [this] { OnEnded(); });
  if (const GameState* state = GameContext::Of(*this).gameState.Get(); state && state->userProgression)
    state->userProgression->onPurchased.Add(*this, [this](UpgradeType) { ++upgrades_; });
}

void RaceReporter::Start() {
  // The results say when the race is over for good: as they ask for the next race.
  if (UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get())
    ui->results().onResultsLeft.Add(*this, [this] { Report(); });
}

void RaceReporter::OnRaceStarted() {
  // The player's kart exists once the karts are released; its fever boosts are counted as they start.
  if (watching_) return;
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  const PlayerCartController* player = roster ? roster->playerCart.Get() : nullptr;
  if (!player || !player->cart) return;
  watching_ = true;
  player->cart->onFeverBoost.Add(*this, [this] { ++fevers_; });
  // From the release on, the physics keeps how deep any two kart bodies went into each other.
  rk::Engine& engine = gameObject().engine();
  if (rk::PhysicsWorld* physics = engine.GetSystem<rk::PhysicsWorld>()) {
    const int karts = engine.layers().NameToLayer("Cart");
    physics->MeasurePenetration(karts, karts);
  }
}

void RaceReporter::OnEnded() {
  // Taken at every end: a revived race ends again, and its last end is the one that counts.
  ended_ = true;
  rk::Engine& engine = gameObject().engine();
  RaceSummary s;
  s.level = level_;
  if (const LevelController* levels = GameContext::Of(*this).levelController.Get(); levels && levels->levelManager) {
    const auto& set = levels->levelManager->activeLevelSet.levels;
    const int index = GameContext::Of(*this).activeLevelIndex;
    if (index >= 0 && index < static_cast<int>(set.size())) s.track = set[static_cast<std::size_t>(index)].name;
  }
  s.fevers = fevers_;
  const GameState* state = GameContext::Of(*this).gameState.Get();
  s.won = state && state->postGameSuccess;
  if (const CartManager* roster = GameContext::Of(*this).cartManager.Get()) {
    s.karts = static_cast<int>(roster->activeCarts.size() + roster->killedOpponents.size());
    s.kills = roster->playerKills;
    s.place = roster->playerFinishPlacing;
    // A lost race has no finishing place: the player's place in the standings stands for it.
    const PlayerCartController* player = roster->playerCart.Get();
    if (player) s.jumps = player->jumpPadLaunches();
    if (!s.won && player && player->cart) {
      const auto it = std::find(roster->activeCarts.begin(), roster->activeCarts.end(), player->cart.Get());
      if (it != roster->activeCarts.end()) s.place = static_cast<int>(it - roster->activeCarts.begin()) + 1;
    }
    if (roster->releaseTime() >= 0.0) s.raceSeconds = engine.time().time - roster->releaseTime();
  }
  if (const rk::PhysicsWorld* physics = engine.GetSystem<rk::PhysicsWorld>()) s.kartOverlapM = physics->deepestPenetration();
  summary_ = s;
}

void RaceReporter::Report() {
  if (reported_ || !ended_) return;
  reported_ = true;
  rk::Engine& engine = gameObject().engine();
  RaceLog* log = engine.GetSystem<RaceLog>();
  if (!log) return;
  RaceSummary s = summary_;
  s.upgrades = upgrades_;
  // The coins count what the offers added after the end too.
  if (const GameState* state = GameContext::Of(*this).gameState.Get()) s.coins = state->coinsCollectedThisRound;
  if (const UserInterfaceController* ui = GameContext::Of(*this).userInterfaceController.Get()) {
    s.pickups = ui->hud().powerupPickups();
    if (s.won) s.multiplier = ui->hud().landingMultiplier;
    s.revives = ui->results().revivesWatched;
    s.multiplied = ui->results().rewardedVideoCoinMultiplierWatched;
  }
  log->RaceEnded(s, engine);
}

}  // namespace game
