#include "game/presentation/ActorTag.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Resources.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Utf8.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/presentation/camera/CameraController.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

/// The tags' own random numbers, seeded from the engine's seed: a seeded run picks the same
/// names and flags every time, and the picks never shift the numbers the race itself draws.
struct TagRandom : rk::EngineSystem {
  explicit TagRandom(std::uint64_t seed) : random(seed ^ 0x7a6e616d65737ULL) {}
  rk::Random random;
};

rk::Random& TagRandomFor(rk::Engine& engine) {
  if (TagRandom* r = engine.GetSystem<TagRandom>()) return r->random;
  return engine.AddSystem<TagRandom>(engine.random().seed()).random;
}

rk::Rigidbody* BodyOf(CartController* controller) {
  if (!controller) return nullptr;
  Cart* cart = controller->gameObject().GetComponent<Cart>();
  return cart ? cart->rigidbody.Get() : nullptr;
}

}  // namespace

void ActorTag::Awake() {
  if (!cart) {
    // The tag hangs somewhere under the kart (on its name-tag anchor): the nearest controller up.
    for (rk::Transform* t = transform().parent(); t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<CartController>()) {
        cart = c;
        break;
      }
  }
  if (rk::Rigidbody* body = BodyOf(cart.Get())) offset_ = transform().position() - body->gameObject().transform().position();
  baseScale_ = transform().localScale().x;
  SetTags();
  ToggleDisplays(true);
}

void ActorTag::SetTags() {
  if (cart && cart->IsPlayer()) {
    actorName = kPlayerName;
    return;
  }
  rk::Random& random = TagRandomFor(gameObject().engine());
  if (names) {
    // An empty line (the one after the last line break, say) is no name: it is never drawn.
    std::vector<std::string> lines = names->Lines();
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    // No two racers of a race share a name: the names the race's other tags carry (and the
    // player's) are left out, and a line the list repeats counts once. Only a list with fewer
    // names than opponents has to repeat one.
    std::vector<std::string> taken{kPlayerName};
    for (const ActorTag* other : gameObject().engine().FindObjectsOfType<ActorTag>())
      if (other != this && !other->actorName.empty()) taken.push_back(other->actorName);
    std::vector<std::string> free;
    for (const std::string& l : lines)
      if (std::find(taken.begin(), taken.end(), l) == taken.end() && std::find(free.begin(), free.end(), l) == free.end())
        free.push_back(l);
    const std::vector<std::string>& pool = free.empty() ? lines : free;
    if (!pool.empty()) {
      actorName = pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size())))];
      // Fitting measures the name in the label's face: a run that never draws skips it (and
      // never reads the face's file for it).
      if (rk::Text* label = actorNameText.Get())
        label->text = gameObject().engine().neverDrawn()
                          ? ShortString(actorName, kLabelLength)
                          : FitWidth(ShortString(actorName, kLabelLength), *label, label->rectTransform().rect().width);
    }
  }
  const std::vector<rk::SpritePtr> flags = rk::Resources::LoadSprites(kFlagsFolder);
  if (!flags.empty())
    if (rk::UiImage* image = actorCountryImage.Get())
      image->sprite = flags[static_cast<std::size_t>(random.Range(0, static_cast<int>(flags.size())))];
}

void ActorTag::ToggleDisplays(bool active) {
  if (rk::Text* label = actorNameText.Get()) label->gameObject().SetActive(active);
  if (rk::UiImage* image = actorCountryImage.Get()) image->gameObject().SetActive(active);
}

namespace {
constexpr const char* kEllipsis = "\u2026";
}

std::string ActorTag::ShortString(const std::string& value, int maxLength) {
  if (value.empty() || maxLength < 0) return value;
  std::size_t pos = 0;
  for (int n = 0; n < maxLength && pos < value.size(); ++n) (void)rk::utf8::Next(value, pos);
  if (pos >= value.size()) return value;
  if (maxLength == 0) return std::string();
  std::string kept = value.substr(0, pos);
  kept.erase(rk::utf8::LastStart(kept));  // room for the ellipsis
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept + kEllipsis;
}

std::string ActorTag::FitWidth(const std::string& value, const rk::Text& label, float width) {
  const rk::Font& face = label.face();
  if (width <= 0.0f || face.Width(value, label.fontSize) <= width) return value;
  std::string kept = value;
  const std::string ellipsis = kEllipsis;
  if (kept.size() >= ellipsis.size() && kept.compare(kept.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
    kept.resize(kept.size() - ellipsis.size());
  while (!kept.empty()) {
    kept.erase(rk::utf8::LastStart(kept));
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    if (face.Width(kept + ellipsis, label.fontSize) <= width) break;
  }
  return kept + ellipsis;
}

// Set once a frame, after the karts and the camera have moved and just before the frame is
// drawn, so it stays over the kart and square to the screen; nothing reads it in between.
void ActorTag::LateUpdate() {
  if (gameObject().engine().presenting()) Follow();
}

void ActorTag::Follow() {
  // Over the kart's looks: the karts' spacing may draw them a little aside of the body.
  if (rk::Rigidbody* body = BodyOf(cart.Get())) {
    const Cart* kart = cart->gameObject().GetComponent<Cart>();
    const rk::Vec3 aside = kart ? kart->spacingOffset : rk::Vec3(0.0f);
    transform().SetPosition(body->gameObject().transform().position() + aside + offset_ + lift);
  }
  const rk::Camera* camera = GameContext::Of(*this).camera.Get();
  if (!camera) return;
  const rk::Quat r = camera->transform().rotation();
  const rk::Vec3 position = transform().position();
  transform().LookAt(position + r * rk::Vec::Forward, r * rk::Vec::Up);
}

}  // namespace game
