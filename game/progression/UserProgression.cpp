/*
 * Turns an authored table and a saved stage per upgrade into factors, shown numbers and prices,
 * and sells the next stage. FromData checks the table and starts both upgrades at stage 0, then
 * LoadStages puts the saved stages over that. The getters work from the current stage over the
 * number of stages, so a stage change shows in the next call. BuyUpgrade pays, lets
 * IncrementUpgrade store the new stage, and only then tells the listeners.
 */
#include "game/progression/UserProgression.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/race/GameState.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameContext.h"

namespace game {

const char* UpgradeTypeName(UpgradeType type) { return type == UpgradeType::Speed ? "Speed" : "Coins"; }

// LoadStages and IncrementUpgrade both build their key here, so changing the text would orphan
// stages already saved.
std::string UpgradeStageKey(UpgradeType type) { return std::string("Upgrade_") + UpgradeTypeName(type); }

namespace {

UpgradeType ParseType(const rk::DataNode& n) {
  const std::string s = n.AsString();
  if (s == "Speed") return UpgradeType::Speed;
  if (s == "Coins") return UpgradeType::Coins;
  n.Fail("\"Speed\" or \"Coins\"");
}
// Authored costs up to this bound still fit an int, which GetUpgradeCost returns.
constexpr float kMaxCost = 1e9f;
}  // namespace

std::shared_ptr<UserProgression> UserProgression::Load(const std::filesystem::path& file) {
  const rk::DataFile f = rk::DataFile::Load(file);
  std::shared_ptr<UserProgression> u = FromData(f.root());
  // Comes after FromData because only then is it known which fields were read; what is left over
  // is refused.
  f.RefuseUnread();
  return u;
}

std::shared_ptr<UserProgression> UserProgression::FromData(const rk::DataNode& root) {
  auto p = std::make_shared<UserProgression>();
  const rk::DataNode dict = root.Child("upgrades");
  const auto keys = dict.Array("keys");
  const auto values = dict.Array("values");
  // The dictionary is authored as parallel arrays; a later duplicate key wins.
  if (keys.size() != values.size()) dict.Child("values").Fail("as many values as keys (" + std::to_string(keys.size()) + ")");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const rk::DataNode& v = values[i];
    UpgradeProcedural u;
    u.info = v.StringOr("info", "");
    u.valueRange = v.Vec2Field("valueRange", 0.0f, 100.0f);
    u.displayRange = v.Vec2Field("displayRange", -1e6f, 1e6f);
    u.displaySuffix = v.StringOr("displaySuffix", "");
    u.cost = rk::Curve::FromData(v.Child("cost"));
    // Costs are coins: whole, non-negative amounts a player can save up, at any stage.
    for (const rk::Keyframe& k : u.cost.keys())
      if (k.time < 0.0f || k.time > 1.0f || k.value < 0.0f || k.value > kMaxCost || std::fabs(k.inTangent) > kMaxCost || std::fabs(k.outTangent) > kMaxCost)
        v.Child("cost").Fail("cost keys with times in 0..1, values in 0..1e9 and slopes within +-1e9");
    // At least one stage, since Progress and GetUpgradeCost divide by this.
    u.stages = v.Int("stages", 1, 1000);
    p->upgrades[ParseType(keys[i])] = u;
  }
  // Both types must be present: the getters use upgrades.at, which throws for a missing one.
  for (UpgradeType t : {UpgradeType::Speed, UpgradeType::Coins})
    if (!p->upgrades.contains(t)) dict.Child("keys").Fail(std::string("an entry for \"") + UpgradeTypeName(t) + "\"");
  for (const auto& [type, def] : p->upgrades) p->userUpgrades.emplace(type, 0);
  return p;
}

void UserProgression::LoadStages(const rk::PreferenceStore& prefs) {
  for (const auto& [type, def] : upgrades) userUpgrades.try_emplace(type, 0);
  // Within the table whatever the file says, so no stage arithmetic can run past it.
  for (auto& [type, stage] : userUpgrades) {
    const auto def = upgrades.find(type);
    stage = prefs.GetInt(UpgradeStageKey(type), 0);
    // With 10 stages in the table, a saved 25 becomes 10 and a saved -3 becomes 0.
    if (def != upgrades.end()) stage = std::clamp(stage, 0, def->second.stages);
  }
}

int UserProgression::GetUpgradeStage(UpgradeType type) const {
  auto it = userUpgrades.find(type);
  return it == userUpgrades.end() ? 0 : it->second;
}

// The share of the way to the last stage, from 0 to 1. Stage 3 of 10 gives 0.3, or 0.4 with
// nextStage; at stage 10 nextStage would give 1.1 and is held at 1.
float UserProgression::Progress(UpgradeType type, bool nextStage) const {
  const UpgradeProcedural& u = upgrades.at(type);
  const float t = (static_cast<float>(GetUpgradeStage(type)) + (nextStage ? 1.0f : 0.0f)) / static_cast<float>(u.stages);
  return rk::Clamp01(t);
}

// Blends linearly over valueRange: a range of 1 to 2 at stage 3 of 10 gives 1.3.
float UserProgression::GetUpgradeValue(UpgradeType type, bool nextStage) const {
  const UpgradeProcedural& u = upgrades.at(type);
  return u.valueRange.x + (u.valueRange.y - u.valueRange.x) * Progress(type, nextStage);
}

float UserProgression::GetUpgradeDisplay(UpgradeType type, bool nextStage) const {
  const UpgradeProcedural& u = upgrades.at(type);
  return u.displayRange.x + (u.displayRange.y - u.displayRange.x) * Progress(type, nextStage);
}

// Prices the step out of the current stage, so the first one is read at 0 and the last of 10 at
// 0.9. A fraction of a coin is dropped.
int UserProgression::GetUpgradeCost(UpgradeType type) const {
  const UpgradeProcedural& u = upgrades.at(type);
  const float cost = u.cost.Evaluate(static_cast<float>(GetUpgradeStage(type)) / static_cast<float>(u.stages));
  // The authored keys are bounded, but a saved stage beyond the last may still evaluate far out.
  if (!(cost > 0.0f)) return 0;
  // Capped before the cast, because converting a float beyond the int range is undefined.
  return cost >= 2e9f ? 2000000000 : static_cast<int>(cost);
}

// Test has_value first: an optional holding false still counts as true in a condition. Without a
// game the balance is 0, so only a free stage can be bought.
std::optional<bool> UserProgression::CanPurchaseUpgrade(UpgradeType type) const {
  if (GetUpgradeStage(type) >= upgrades.at(type).stages) return std::nullopt;
  return (game ? game->coins : 0.0) >= static_cast<double>(GetUpgradeCost(type));
}

void UserProgression::BuyUpgrade(UpgradeType type, bool deductCoins) {
  if (GetUpgradeStage(type) >= upgrades.at(type).stages) return;
  // Taken before the stage rises, as the price depends on the stage.
  const int c = GetUpgradeCost(type);
  GameState* state = game ? game->gameState.Get() : nullptr;
  if ((game ? game->coins : 0.0) >= static_cast<double>(c) || !deductCoins) {
    if (deductCoins && state) state->AddCoins(-static_cast<double>(c), false);
    IncrementUpgrade(type, 1);
    // The shop shows the new stage and balance before the kart celebrates it.
    onPurchased.Raise(type);
    if (type == UpgradeType::Speed) {
      if (state && !state->OnCartUpgradePurchased.Empty()) state->OnCartUpgradePurchased.Raise();
      if (AudioManager* audio = game ? game->audioManager.Get() : nullptr) audio->Play("Wrench", -1.0f, -1.0f);
    }
  }
  // Also reached when the balance was too short, but not for a completed upgrade, which returned
  // at the top.
  onLookRefresh.Raise(GetUpgradeStage(UpgradeType::Speed));
}

void UserProgression::IncrementUpgrade(UpgradeType type, int amount) {
  // Stages stay within the table, so the sum can never overflow.
  int& stage = userUpgrades[type];
  const auto def = upgrades.find(type);
  const int last = def != upgrades.end() ? def->second.stages : std::numeric_limits<int>::max();
  // Added as long long and clamped before narrowing, so a large amount cannot wrap. Stage 9 of 10
  // plus 5 gives 10, and a negative amount stops at 0.
  stage = static_cast<int>(std::clamp(static_cast<long long>(stage) + amount, 0LL, static_cast<long long>(last)));
  // With a game the stage is saved at once; a bare table changes only in memory.
  if (game) {
    rk::PreferenceStore& prefs = game->engine.prefs();
    prefs.SetInt(UpgradeStageKey(type), userUpgrades[type]);
    prefs.Save();
  }
}

}  // namespace game
