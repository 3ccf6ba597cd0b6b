// The floating name label and country flag above a kart, turned parallel to the screen. The
// player's reads "YOU"; an opponent's takes a random name from the names list (cut to 15
// characters on the label, kept whole for the standings), one no other racer of the race has,
// and a random flag.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/TextAsset.h"

namespace rk {
class Text;
class UiImage;
}  // namespace rk

namespace game {

class CartController;

class ActorTag : public rk::Component {
  RK_COMPONENT(ActorTag)
 public:
  /// Longest name the label shows, in characters.
  static constexpr int kLabelLength = 15;
  /// What the player's tag reads.
  static constexpr const char* kPlayerName = "YOU";
  /// The resource folder the flags are loaded from.
  static constexpr const char* kFlagsFolder = "sprites/Flags";

  rk::Ref<CartController> cart;  ///< found above this object when not set
  rk::TextAssetPtr names;        ///< one name a line
  std::string actorName;         ///< the racer's whole name, for the standings
  rk::Ref<rk::UiImage> actorCountryImage;
  rk::Ref<rk::Text> actorNameText;

  void SetTags();
  void ToggleDisplays(bool active);
  /// `value` itself when it is empty or at most `maxLength` characters long, else its first
  /// `maxLength` characters (whole UTF-8 characters, never part of one).
  [[nodiscard]] static std::string ShortString(const std::string& value, int maxLength);

  [[nodiscard]] const rk::Vec3& offset() const { return offset_; }

  void Awake() override;
  void LateUpdate() override;
  void Visit(rk::FieldVisitor& v) override { v(cart, actorCountryImage, actorNameText); }

 private:
  /// Over the kart's body, parallel to the main camera's view.
  void Follow();
  rk::Vec3 offset_{0.0f};
};

}  // namespace game
