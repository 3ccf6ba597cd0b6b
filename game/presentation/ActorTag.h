// The floating name label and country flag above a kart, turned parallel to the screen. The
// player's reads "YOU"; an opponent's takes a random name from the names list, one no other racer
// of the race has (on the label cut to 15 characters, and to the label's width, ending with an
// ellipsis; kept whole for the standings), and a random flag.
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
  /// `maxLength` - 1 characters and an ellipsis (whole UTF-8 characters, never part of one).
  [[nodiscard]] static std::string ShortString(const std::string& value, int maxLength);
  /// `value` cut, with an ellipsis, until it fits `width` in the label's face at its size.
  [[nodiscard]] static std::string FitWidth(const std::string& value, const rk::Text& label, float width);

  [[nodiscard]] const rk::Vec3& offset() const { return offset_; }
  /// The tag's local scale as built (the layout grows far tags from it).
  [[nodiscard]] float baseScale() const { return baseScale_; }
  /// World offset the tag layout adds over the kart this frame, to lift the tag clear of the
  /// player's kart and tags.
  rk::Vec3 lift{0.0f};
  /// Over the kart's body, parallel to the main camera's view.
  void Follow();

  void Awake() override;
  void LateUpdate() override;
  void Visit(rk::FieldVisitor& v) override {
    v("cart", cart, "actorCountryImage", actorCountryImage, "actorNameText", actorNameText);
  }

 private:
  rk::Vec3 offset_{0.0f};
  float baseScale_ = 1.0f;
};

}  // namespace game
