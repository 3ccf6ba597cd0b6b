#pragma once
// The two upgrades the player buys with coins, stage by stage, and the factors they give.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/Curve.h"
#include "engine/math/Math.h"

namespace rk {
class DataNode;
class PreferenceStore;
}  // namespace rk

namespace game {

class GameContext;

enum class UpgradeType { Speed = 0, Coins = 1 };

[[nodiscard]] const char* UpgradeTypeName(UpgradeType type);
/// The preference key of an upgrade's stage: "Upgrade_" and its name.
[[nodiscard]] std::string UpgradeStageKey(UpgradeType type);

/// One upgrade's authored definition.
struct UpgradeProcedural {
  std::string info;
  rk::Vec2 valueRange{1.0f, 1.0f};    ///< factor at stage 0 (x) and at the last stage (y)
  rk::Vec2 displayRange{1.0f, 1.0f};  ///< number shown at stage 0 (x) and at the last stage (y)
  std::string displaySuffix;
  rk::Curve cost;                     ///< price of the next stage over stage / stages
  int stages = 1;
};

class UserProgression {
 public:
  /// Reads the authored upgrades ({"upgrades": {"keys": [...], "values": [...]}}); throws rk::DataError.
  [[nodiscard]] static std::shared_ptr<UserProgression> Load(const std::filesystem::path& file);
  [[nodiscard]] static std::shared_ptr<UserProgression> FromData(const rk::DataNode& root);

  /// Reads every upgrade's stage from the preference store (missing means 0).
  void LoadStages(const rk::PreferenceStore& prefs);

  [[nodiscard]] int GetUpgradeStage(UpgradeType type) const;
  [[nodiscard]] float GetUpgradeValue(UpgradeType type, bool nextStage) const;
  [[nodiscard]] float GetUpgradeDisplay(UpgradeType type, bool nextStage) const;
  [[nodiscard]] int GetUpgradeCost(UpgradeType type) const;
  /// Empty when the upgrade is complete; otherwise whether the balance covers the price.
  [[nodiscard]] std::optional<bool> CanPurchaseUpgrade(UpgradeType type) const;
  void BuyUpgrade(UpgradeType type, bool deductCoins);
  void IncrementUpgrade(UpgradeType type, int amount);
  [[nodiscard]] const UpgradeProcedural& Definition(UpgradeType type) const { return upgrades.at(type); }

  /// A stage was bought (the shop refreshes its display and coin counter; Speed plays "Wrench").
  rk::CallbackList<UpgradeType> onPurchased;
  /// After every purchase attempt, with the Speed stage, so the player's kart shows its look.
  rk::CallbackList<int> onLookRefresh;

  /// The game whose balance pays and whose save keeps the stages; none for a bare table.
  GameContext* game = nullptr;

  std::map<UpgradeType, UpgradeProcedural> upgrades;
  std::map<UpgradeType, int> userUpgrades;

 private:
  [[nodiscard]] float Progress(UpgradeType type, bool nextStage) const;
};

}  // namespace game
