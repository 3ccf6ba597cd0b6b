#pragma once
// Upgrade definitions for tests that need a known coin factor.
#include <memory>
#include <string>

#include "engine/core/Data.h"
#include "game/progression/UserProgression.h"

namespace game::test {

/// A one-stage Coins upgrade from 1 to `factor`, already bought (and a Speed upgrade that does
/// nothing).
inline std::shared_ptr<UserProgression> CoinUpgradeBought(float factor) {
  auto data = rk::DataFile::Parse(
      R"({"upgrades": {"keys": ["Speed", "Coins"], "values": [
        {"valueRange": [1, 1], "displayRange": [0, 0], "stages": 1, "cost": 100},
        {"valueRange": [1, )" + std::to_string(factor) + R"(], "displayRange": [0, 0], "stages": 1, "cost": 100}]}})",
      "test-upgrades.json");
  std::shared_ptr<UserProgression> progression = UserProgression::FromData(data.root());
  progression->userUpgrades[UpgradeType::Coins] = 1;
  return progression;
}

}  // namespace game::test
