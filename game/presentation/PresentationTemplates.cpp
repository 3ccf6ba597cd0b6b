/*
 * Reads and checks the tuning for the crown, the name tags and the opponent markers, then builds
 * those objects in code. The tuning comes from two files, and the builders take sizes, colours and
 * the list of names from it. The crown becomes a template held by the roster, and the marker a
 * template held by the spawner, whose Start later clones it for the opponents in the roster. Name
 * tags are added separately, one kart template at a time, and linked to the kart's Cart.
 */
#include "game/presentation/PresentationTemplates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldReader.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Utf8.h"
#include "game/racers/KartTemplates.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/presentation/ActorTag.h"
#include "game/presentation/Crown.h"
#include "game/presentation/OpponentExpressionIndicator.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/core/GameContext.h"

namespace game {

namespace {

rk::MeshRenderer& Shape(rk::GameObject& object, rk::MeshPtr mesh, const rk::MaterialPtr& material) {
  object.AddComponent<rk::MeshFilter>().mesh = std::move(mesh);
  return object.AddComponent<rk::MeshRenderer>(material);
}

// Ensures the RectTransform at creation, which is why callers dereference
// GetComponent<rk::RectTransform>() without a null check.
rk::GameObject& Rect(rk::Engine& engine, const char* name, rk::GameObject& parent) {
  rk::GameObject& go = engine.CreateObject(name, &parent.transform());
  rk::RectTransform::Ensure(go);
  return go;
}

/// A map pin pointing up: a disc with a point above it and a white ring inside. Drawn once and
/// shared.
rk::SpritePtr PinSprite() {
  // The lambda runs on the first call only; later calls return the same sprite, so every marker
  // pin shares one texture.
  static const rk::SpritePtr sprite = [] {
    constexpr int n = 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4), 0);
    const float cx = 32.0f, cy = 26.0f, r = 20.0f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Samples at the pixel's centre, so column 31 is measured at 31.5 and the picture stays
        // symmetrical about cx = 32.
        const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
        const float d = std::hypot(fx - cx, fy - cy);
        // The point: a triangle from the disc's sides up to the tip at the top of the picture.
        const float tipY = 62.0f, baseY = cy + r * 0.55f, half = r * 0.83f;
        // Runs from 0 at the triangle's base (y = 37) to 1 at the tip (y = 62). Halfway up, at y =
        // 49.5, the allowed half-width has shrunk from 16.6 to 8.3 pixels.
        const float t = (fy - baseY) / (tipY - baseY);
        const bool point = t >= 0.0f && t <= 1.0f && std::fabs(fx - cx) <= half * (1.0f - t);
        // Gives the disc a rim one pixel wide that softens its outline: the cover is 1 at a
        // distance of 19.5, 0.5 at 20 and 0 at 20.5.
        const float edge = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
        float a = std::max(edge, point ? 1.0f : 0.0f);
        // Full strength at half the radius, 10 pixels out, fading to nothing 3 pixels to either
        // side; a distance of 11.5 gives 0.5.
        float white = std::clamp(1.0f - std::fabs(d - r * 0.5f) / 3.0f, 0.0f, 1.0f);  // the ring
        // Here y counts upward but the buffer starts with the top row, so y = 63 is written to row
        // 0. Without the flip the pin would point down.
        const std::size_t i = static_cast<std::size_t>(((n - 1 - y) * n + x) * 4);  // first row on top
        const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        // Red stays full while green and blue follow the ring, so a pixel runs from pure red to
        // white. The shape itself is only in the alpha byte.
        px[i] = byte(1.0f);
        px[i + 1] = byte(white);
        px[i + 2] = byte(white);
        px[i + 3] = byte(a);
      }
    rk::TexturePtr tex = rk::Texture::FromPixels(n, n, std::move(px));
    return rk::Sprite::FromTexture("Pin", std::move(tex));
  }();
  return sprite;
}

}  // namespace

void CrownTuning::Visit(rk::FieldVisitor& v) {
  v.Field("offset", offset, {-100.0f, 100.0f});
  v.Field("defaultHeightOffset", defaultHeightOffset, {-100.0f, 100.0f});
  v.Field("playerHeightOffset", playerHeightOffset, {-100.0f, 100.0f});
  v.Field("playerScaleMultiplier", playerScaleMultiplier, {0.0f, 10.0f});
  v.Field("rotationSpeed", rotationSpeed, {-3600.0f, 3600.0f});
  v.Field("reassignDuration", reassignDuration, {0.0f, 10.0f});
  v.Field("reassignScale", reassignScale);
  v.Field("size", size, {0.01f, 100.0f});
  v.Field("color", color);
  v.Field("gemColor", gemColor);
}

void NameTagTuning::Visit(rk::FieldVisitor& v) {
  constexpr rk::FieldRange kCanvas{0.0f, 4000.0f};
  v.Field("size", size, kCanvas);
  // The range above lets 0 through, so this rule is what refuses an empty tag.
  v.Rule(size.x > 0.0f && size.y > 0.0f, "size", "two sizes above 0");
  v.Field("playerWidth", playerWidth, {1.0f, 4000.0f});
  v.Field("worldScale", worldScale, {0.0001f, 1.0f});
  v.Field("fontSize", fontSize, {1.0f, 500.0f});
  v.Field("flagSize", flagSize, kCanvas);
  v.Rule(flagSize.x > 0.0f && flagSize.y > 0.0f, "flagSize", "two sizes above 0");
  // The width must be strictly smaller to leave room for the name, but the height may be equal,
  // which gives AddNameTag a margin of 0.
  v.Rule(flagSize.x < size.x && flagSize.y <= size.y, "flagSize", "a flag that fits inside the tag's size");
  v.Field("backingColor", backingColor);
  v.Field("nameColor", nameColor);
  v.Field("playerColor", playerColor);
  // The tag layout's values sit in the same object.
  v.Field("minScreenHeight", layout.minScreenHeight, {0.0f, 0.5f});
  v.Field("fadeStart", layout.fadeStart, {0.0f, 100000.0f});
  v.Field("fadeEnd", layout.fadeEnd, {0.0f, 100000.0f});
  v.Rule(layout.fadeEnd > layout.fadeStart, "fadeEnd", "a distance beyond fadeStart");
  v.Field("fadeRate", layout.fadeRate, {0.1f, 1000.0f});
  v.Field("kartExtent", layout.kartExtent, {0.0f, 100.0f});
}

void MarkerTuning::Visit(rk::FieldVisitor& v) {
  v.Field("size", size, {1.0f, 1000.0f});
  v.Field("color", color);
  v.Field("sortingOrder", sortingOrder, {-1000.0f, 999.0f});  // the adverts' overlay stays on top
}

void PresentationTuning::Visit(rk::FieldVisitor& v) {
  v.Record("crown", crown);
  v.Record("tag", tag);
  v.Record("marker", marker);
}

PresentationTuning PresentationTuning::FromData(const rk::DataNode& root) { return rk::ReadRecord<PresentationTuning>(root); }

// Checks the list and hands the same pointer back, so it can wrap the load call. The pointer must
// not be null. Blank lines are skipped, but a list with nothing else is refused.
rk::TextAssetPtr PresentationTuning::CheckNames(rk::TextAssetPtr names) {
  const std::vector<std::string> lines = names->Lines();
  bool any = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    if (name.empty()) continue;
    any = true;
    // Counts UTF-8 characters rather than bytes, so accented names get the full length. Indexes
    // start at 0 and reported lines at 1, hence i + 1.
    if (rk::utf8::Length(name) > static_cast<std::size_t>(kMaxNameLength))
      names->Fail(i + 1, "a name of at most " + std::to_string(kMaxNameLength) + " characters");
    if (name.find_first_of("<>") != std::string::npos) names->Fail(i + 1, "a name without markup ('<' or '>')");
    if (name.front() == ' ' || name.back() == ' ') names->Fail(i + 1, "a name without spaces at its ends");
  }
  if (!any) names->Fail(1, "at least one name, one a line");
  return names;
}

// The record is read before RefuseUnread, since a key counts as unread until a field has asked for
// it. The names come from their own text file and are not part of Visit, so a tuning made with
// FromData alone has not had them loaded.
PresentationTuning PresentationTuning::Load(const std::filesystem::path& dir) {
  const rk::DataFile file = rk::DataFile::Load(dir / "presentation.json");
  PresentationTuning p = FromData(file.root());
  file.RefuseUnread();  // a curve's own keys (reassignScale) are checked here
  p.names = CheckNames(rk::TextAsset::Load(dir / "names.txt"));
  return p;
}

rk::GameObject& BuildCrownTemplate(rk::Engine& engine, const PresentationTuning& tuning) {
  const CrownTuning& t = tuning.crown;
  rk::GameObject& root = engine.CreateTemplate("Crown");
  // Assigns through the CrownMotion base, so only the motion values are copied into the component;
  // the size and colours are used just below to build the meshes.
  static_cast<CrownMotion&>(root.AddComponent<Crown>()) = t;

  rk::MaterialPtr gold = rk::Material::Lit(t.color);
  rk::MaterialPtr gem = rk::Material::Lit(t.gemColor);
  gold->emission = 0.35f;  // reads as gold in the shade too
  gem->emission = 0.2f;
  const float r = t.size * 0.5f;
  // All proportions scale with the size. At size 1 the radius is 0.5, the band is 0.32 high, the
  // spikes start at 0.32 and the jewels sit at 0.76.
  const float bandHeight = t.size * 0.32f;
  rk::GameObject& band = engine.CreateObject("Band", &root.transform());
  band.transform().SetLocalPosition(rk::Vec3(0.0f, bandHeight * 0.5f, 0.0f));
  Shape(band, rk::Primitives::Cylinder(r, bandHeight, 20, true), gold);
  constexpr int kSpikes = 5;
  for (int i = 0; i < kSpikes; ++i) {
    // Spreads the spikes evenly, 72 degrees apart for five, with the first at +z because x takes
    // the sine and z the cosine.
    const float a = static_cast<float>(i) * 2.0f * rk::kPi / kSpikes;
    const rk::Vec3 at(std::sin(a) * r * 0.82f, bandHeight, std::cos(a) * r * 0.82f);
    rk::GameObject& spike = engine.CreateObject("Spike", &root.transform());
    spike.transform().SetLocalPosition(at);
    Shape(spike, rk::Primitives::Cone(r * 0.3f, t.size * 0.42f, 10), gold);
    rk::GameObject& jewel = engine.CreateObject("Jewel", &root.transform());
    // Placed 0.44 of the size above the spike's origin, just over the spike's height of 0.42, so
    // the ball caps the point.
    jewel.transform().SetLocalPosition(at + rk::Vec3(0.0f, t.size * 0.44f, 0.0f));
    Shape(jewel, rk::Primitives::Sphere(t.size * 0.07f, 10, 6, true), gold);
    rk::GameObject& stone = engine.CreateObject("Gem", &root.transform());
    // Uses the spike's angle but sits at 1.01 of the radius and half the band's height, so the
    // stone stands out from the band's outer face instead of being buried in it.
    stone.transform().SetLocalPosition(rk::Vec3(std::sin(a) * r * 1.01f, bandHeight * 0.5f, std::cos(a) * r * 1.01f));
    Shape(stone, rk::Primitives::Sphere(t.size * 0.075f, 8, 6, false), gem);
  }
  return root;
}

// Builds the tag under the kart's name tag anchor and does nothing when the anchor or the root is
// missing. The Cart should already be on the root, since the link to it is made at the end.
void AddNameTag(rk::Engine& engine, const KartTemplate& kart, bool player, const PresentationTuning& tuning) {
  rk::GameObject* anchor = kart.nameTagAnchor.Get();
  if (!anchor || !kart.root) return;
  const NameTagTuning& t = tuning.tag;
  rk::GameObject& tag = engine.CreateObject("NameTag", &anchor->transform());
  rk::Canvas& canvas = tag.AddComponent<rk::Canvas>();
  canvas.renderMode = rk::Canvas::RenderMode::WorldSpace;
  // The width and height are in canvas units, which the world scale below shrinks: 200 units at a
  // scale of 0.01 span 2 world units, before any scale from the parents.
  rk::RectTransform::Ensure(tag).SetSizeDelta(player ? rk::Vec2(t.playerWidth, t.size.y) : t.size);
  tag.transform().SetLocalScale(rk::Vec3(t.worldScale));
  rk::CanvasGroup& fade = tag.AddComponent<rk::CanvasGroup>();  // the tag layout fades far or covered tags
  fade.interactable = false;
  fade.blocksRaycasts = false;

  rk::GameObject& backing = Rect(engine, "Backing", tag);
  backing.GetComponent<rk::RectTransform>()->Stretch();
  rk::UiImage& back = backing.AddComponent<rk::UiImage>();
  back.color = t.backingColor;
  back.raycastTarget = false;

  // The gap above and below the centred flag, used again as the space to its left. A tag 40 high
  // with a flag 30 high gives 5.
  const float margin = (t.size.y - t.flagSize.y) * 0.5f;
  rk::GameObject& label = Rect(engine, "Name", tag);
  rk::RectTransform& labelRect = *label.GetComponent<rk::RectTransform>();
  labelRect.Stretch();
  rk::Text& text = label.AddComponent<rk::Text>();
  text.fontSize = t.fontSize;
  text.wrap = false;
  text.richText = false;  // names are shown as they are written
  text.raycastTarget = false;

  ActorTag& actorTag = tag.AddComponent<ActorTag>();
  actorTag.names = tuning.names;
  actorTag.actorNameText = text;
  if (player) {
    // The player's tag has a fixed text and no flag, so actorCountryImage is set only for
    // opponents.
    text.text = "YOU";
    text.color = t.playerColor;
    text.alignment = rk::TextAnchor::MiddleCenter;
  } else {
    rk::GameObject& flag = Rect(engine, "Flag", tag);
    rk::RectTransform& flagRect = *flag.GetComponent<rk::RectTransform>();
    // Both anchors lie at the middle of the tag's left edge and the pivot at the middle of the
    // flag's, so the anchored position is directly the gap between the two edges.
    flagRect.SetAnchors(rk::Vec2(0.0f, 0.5f), rk::Vec2(0.0f, 0.5f));
    flagRect.SetPivot(rk::Vec2(0.0f, 0.5f));
    flagRect.SetSizeDelta(t.flagSize);
    flagRect.SetAnchoredPosition(rk::Vec2(margin, 0.0f));
    rk::UiImage& image = flag.AddComponent<rk::UiImage>();
    image.raycastTarget = false;
    actorTag.actorCountryImage = image;
    // The name takes the rest of the tag, right of the flag.
    labelRect.SetAnchors(rk::Vec2(0.0f), rk::Vec2(1.0f));
    // With stretched anchors the size is relative to the tag, so a negative width narrows the
    // label: a flag 40 wide and a margin of 5 take 55 off.
    labelRect.SetSizeDelta(rk::Vec2(-(t.flagSize.x + margin * 3.0f), 0.0f));
    labelRect.SetAnchoredPosition(rk::Vec2((t.flagSize.x + margin * 2.0f) * 0.5f, 0.0f));
    text.color = t.nameColor;
    text.alignment = rk::TextAnchor::MiddleCenter;
  }
  // Without a Cart on the root the tag is still built, but nothing here links it to a kart.
  if (Cart* cart = kart.root->GetComponent<Cart>()) cart->actorTag = tag;
}

// Fills in the roster's crown template and creates the marker overlay as a live object, while the
// marker itself is only a template. It has to run before the spawner's Start, which reads the
// template assigned on the last line.
void BuildRacerPresentation(rk::Engine& engine, CartManager& roster, const PresentationTuning& tuning) {
  roster.crownTemplate = BuildCrownTemplate(engine, tuning);

  rk::GameObject& overlay = engine.CreateObject("OpponentMarkers");
  rk::Canvas& overlayCanvas = overlay.AddComponent<rk::Canvas>();
  overlayCanvas.sortingOrder = tuning.marker.sortingOrder;
  overlayCanvas.catchesPointer = false;  // the markers only show where opponents are
  overlay.AddComponent<rk::CanvasScaler>();
  OpponentMarkerSpawner& spawner = overlay.AddComponent<OpponentMarkerSpawner>();
  overlay.AddComponent<RacerTagLayout>().tuning = tuning.tag.layout;
  rk::CanvasGroup& markersFade = overlay.AddComponent<rk::CanvasGroup>();  // hidden while a screen covers the race
  markersFade.interactable = false;
  markersFade.blocksRaycasts = false;

  rk::GameObject& marker = engine.CreateTemplate("Marker");
  rk::RectTransform::Ensure(marker).SetSizeDelta(rk::Vec2(tuning.marker.size));
  // The indicator sits on the marker and the artwork on a child, because its Update hides children
  // only. The marker stays active and can show the pin again.
  marker.AddComponent<OpponentExpressionIndicator>();
  // The pin's tip is the marker's point: the pin hangs back from it, away from the opponent.
  rk::GameObject& pin = engine.CreateTemplate("Pin", &marker.transform());
  rk::RectTransform& pinRect = rk::RectTransform::Ensure(pin);
  pinRect.SetPivot(rk::Vec2(0.5f, 1.0f));
  pinRect.SetSizeDelta(rk::Vec2(tuning.marker.size));
  pinRect.SetAnchoredPosition(rk::Vec2(0.0f));
  rk::UiImage& image = pin.AddComponent<rk::UiImage>();
  image.sprite = PinSprite();
  image.color = tuning.marker.color;
  image.raycastTarget = false;
  spawner.markerTemplate = marker;
}

// Makes one marker under the overlay for each opponent in the roster at this moment, so the roster
// must be filled by then; an opponent added later gets none from here. Empty references are
// skipped, and without a roster or template no markers are made.
void OpponentMarkerSpawner::Start() {
  const CartManager* roster = GameContext::Of(*this).cartManager.Get();
  if (!roster || !markerTemplate) return;
  for (const rk::Ref<OpponentCartController>& opponent : roster->opponentCarts) {
    if (!opponent) continue;
    rk::GameObject& m = gameObject().engine().Instantiate(*markerTemplate, &transform());
    // Each clone needs its own target, as an indicator without one keeps its artwork hidden.
    if (auto* indicator = m.GetComponent<OpponentExpressionIndicator>()) indicator->target = opponent;
    markers.emplace_back(m);
  }
}

}  // namespace game
