#pragma once
// Constant strings and the kinds of track object shared across the game.
namespace game {

struct GameConstant {
  static constexpr const char* levelSaved = "level";
  static constexpr const char* tutorialKill = "tutorialKill";

  struct UtilityObject {
    static constexpr const char* keyWordUnlock = "_Unlock";
    enum class ObjectEnum { Boosts = 0, Slows = 1, Items = 2, Coins = 3, Mix = 4 };
  };
};

/// Name of a kind of track object as written in save keys ("Boosts", "Slows", ...).
[[nodiscard]] constexpr const char* ObjectEnumName(GameConstant::UtilityObject::ObjectEnum e) {
  switch (e) {
    case GameConstant::UtilityObject::ObjectEnum::Boosts: return "Boosts";
    case GameConstant::UtilityObject::ObjectEnum::Slows: return "Slows";
    case GameConstant::UtilityObject::ObjectEnum::Items: return "Items";
    case GameConstant::UtilityObject::ObjectEnum::Coins: return "Coins";
    case GameConstant::UtilityObject::ObjectEnum::Mix: return "Mix";
  }
  return "";
}

}  // namespace game
