// The leader's crown, the racers' name tags and the opponents' edge markers.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../KartFixture.h"
#include "engine/core/Data.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Utf8.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/PresentationTemplates.h"
#include "game/presentation/ActorTag.h"
#include "game/presentation/Crown.h"
#include "game/presentation/OpponentExpressionIndicator.h"
#include "game/presentation/RacerTagLayout.h"
#include "game/track/objects/Coin.h"

namespace game::test {
namespace {

class CrownTest : public KartFixture {
 protected:
  Crown& MakeCrown() {
    Crown& c = engine.CreateObject("Crown").AddComponent<Crown>();
    c.reassignDuration = 1.0f;
    c.reassignScale = rk::Curve::Constant(1.0f);
    c.defaultHeightOffset = 2.0f;
    c.playerHeightOffset = 3.0f;
    c.playerScaleMultiplier = 1.5f;
    c.rotationSpeed = 90.0f;
    return c;
  }
  /// Frames of `seconds`, telling the crown the leader every frame as the roster does.
  void Lead(Crown& crown, Cart& leader, float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      crown.SetTarget(leader);
      Frames(1);
    }
  }
};

TEST_F(CrownTest, TheCrownStaysAtZeroScaleAndMovesHalfwayThroughItsFirstAnimation) {
  Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 10.0f));
  Crown& crown = MakeCrown();
  Frames(1);
  EXPECT_NEAR(crown.transform().position().z, -100.0f, 1e-4f) << "parked behind the world until it has a wearer";
  Lead(crown, opponent, 0.45f);
  EXPECT_EQ(crown.target(), nullptr);
  EXPECT_EQ(crown.transform().localScale(), rk::Vec3(0.0f));  // no multiplier before the first assignment
  Lead(crown, opponent, 0.1f);
  EXPECT_EQ(crown.target(), &opponent);
  EXPECT_NEAR(crown.transform().localScale().x, 1.0f, 1e-5f);
  const rk::Vec3 base = opponent.cartBase->transform().position();
  EXPECT_NEAR(crown.transform().position().y, base.y + 2.0f, 1e-4f);
  EXPECT_NEAR(crown.transform().position().z, base.z, 1e-4f);
}

TEST_F(CrownTest, ALeadChangeReassignsHalfwayThroughItsAnimationOnceAndForcesTheSecondToCatchUp) {
  Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 10.0f));
  Cart& player = SpawnKart<PlayerCartController>(rk::Vec3(0.0f, 0.0f, 0.0f));
  Crown& crown = MakeCrown();
  crown.reassignScale = rk::Curve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  Frames(1);
  Lead(crown, opponent, 1.2f);
  ASSERT_EQ(crown.target(), &opponent);
  // The player takes the lead with the opponent second.
  roster->activeCarts = {player, opponent};
  auto* chaser = dynamic_cast<OpponentCartController*>(opponent.cartController());
  ASSERT_NE(chaser, nullptr);
  EXPECT_FALSE(chaser->catchingUp());
  Lead(crown, player, 0.45f);
  EXPECT_EQ(crown.target(), &opponent) << "still on the old leader before the middle";
  EXPECT_LT(crown.transform().localScale().x, 0.25f) << "shrinking toward the middle of the change";
  Lead(crown, player, 0.1f);
  EXPECT_EQ(crown.target(), &player);
  EXPECT_FLOAT_EQ(crown.currentScaleMultiplier(), 1.5f);
  EXPECT_TRUE(chaser->catchingUp());
  // One animation for the change, however many frames asked before it landed: it ends on time.
  Lead(crown, player, 0.5f);
  EXPECT_NEAR(crown.transform().localScale().x, 1.5f, 1e-5f);
  EXPECT_NEAR(crown.transform().position().y, player.cartBase->transform().position().y + 3.0f, 1e-4f);
}

TEST_F(CrownTest, APlayerLeadingAloneForcesNoCatchUp) {
  Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 10.0f));
  Cart& player = SpawnKart<PlayerCartController>(rk::Vec3(0.0f, 0.0f, 0.0f));
  Crown& crown = MakeCrown();
  Frames(1);
  roster->activeCarts = {player};  // the opponent is out of the race
  Lead(crown, player, 0.6f);
  EXPECT_EQ(crown.target(), &player);
  EXPECT_FALSE(dynamic_cast<OpponentCartController*>(opponent.cartController())->catchingUp());
}

TEST_F(CrownTest, AnOpponentsCrownNearerTheCameraThanThePlayersKartIsNotShown) {
  Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 10.0f));
  Cart& player = SpawnKart<PlayerCartController>(rk::Vec3(0.0f, 0.0f, 0.0f));
  roster->playerCart = *dynamic_cast<PlayerCartController*>(player.cartController());
  rk::GameObject& lens = engine.CreateObject("Lens");
  GameContext::Of(engine).camera = lens.AddComponent<rk::Camera>();
  Crown& crown = MakeCrown();
  const rk::MeshRenderer& gem = engine.CreateObject("Gem", &crown.transform()).AddComponent<rk::MeshRenderer>();
  Frames(1);
  Lead(crown, opponent, 0.6f);
  ASSERT_EQ(crown.target(), &opponent);
  lens.transform().SetPosition(rk::Vec3(0.0f, 2.0f, -6.0f));  // behind both: the crown ahead shows
  Frames(1);
  EXPECT_TRUE(gem.enabled());
  lens.transform().SetPosition(rk::Vec3(0.0f, 3.0f, 14.0f));  // past the opponent: its crown by the lens goes
  Frames(1);
  EXPECT_FALSE(gem.enabled());
  lens.transform().SetPosition(rk::Vec3(0.0f, 2.0f, -6.0f));
  Frames(1);
  EXPECT_TRUE(gem.enabled());
}

class ActorTagTest : public KartFixture {
 protected:
  static constexpr float kLabelWidth = 374.0f;  // the opponents' label, right of the flag
  /// A tag hung under the kart's visuals, as the kart templates hang it.
  ActorTag& TagOn(Cart& cart, const std::string& names) {
    rk::GameObject& go = engine.CreateObject("NameTag", &cart.cartVisuals->transform());
    go.transform().SetLocalPosition(rk::Vec3(0.0f, 2.5f, 0.0f));
    rk::GameObject& label = engine.CreateObject("Name", &go.transform());
    rk::RectTransform::Ensure(label).SetSizeDelta(rk::Vec2(kLabelWidth, 84.0f));
    rk::Text& text = label.AddComponent<rk::Text>();
    text.text = "authored";
    text.fontSize = 44.0f;
    text.wrap = false;
    rk::GameObject& flag = engine.CreateObject("Flag", &go.transform());
    rk::UiImage& image = flag.AddComponent<rk::UiImage>();
    ActorTag& tag = go.AddComponent<ActorTag>();
    tag.names = rk::TextAsset::FromText(names, "names.txt");
    tag.actorNameText = text;
    tag.actorCountryImage = image;
    tag.SetTags();
    return tag;
  }
};

TEST_F(ActorTagTest, OpponentsGetAWholeNameAShortenedLabelThatFitsAndAFlag) {
  Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 10.0f));
  // The list ends with a line break: its empty last line is never a name.
  for (int i = 0; i < 20; ++i) {
    ActorTag& tag = TagOn(opponent, "Ottilie Fairweather-Grange\n");
    EXPECT_EQ(tag.actorName, "Ottilie Fairweather-Grange");
    const std::string& shown = tag.actorNameText->text;
    EXPECT_EQ(shown.rfind("Ottilie Fair", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << shown;
    EXPECT_LE(tag.actorNameText->face().Width(shown, 44.0f), kLabelWidth);
    ASSERT_TRUE(tag.actorCountryImage->sprite);
  }
  // Cut by width too: fifteen wide letters do not fit, so fewer show, with the ellipsis.
  ActorTag& wide = TagOn(opponent, std::string(15, 'W') + "\n");
  EXPECT_LT(wide.actorNameText->text.size(), 15u);
  EXPECT_LE(wide.actorNameText->face().Width(wide.actorNameText->text, 44.0f), kLabelWidth);
  ActorTag& tag = TagOn(opponent, "Bo\n");
  EXPECT_EQ(tag.actorNameText->text, "Bo");
  EXPECT_NEAR(tag.offset().y, 2.5f, 1e-4f);
}

// No two racers of a race share a name while the list has names left: a line the list repeats
// counts once, and no opponent is called what the player's tag reads. Past the list's end the
// names come round again.
TEST_F(ActorTagTest, NoTwoRacersOfARaceShareANameWhileTheListLasts) {
  const std::string names = "YOU\nAna\nBo\nAna\nCy\nDee\nEd\nFay\nGus\n";  // seven names besides the player's
  Cart& you = SpawnKart<PlayerCartController>(rk::Vec3(0.0f));
  (void)TagOn(you, names);
  for (int race = 0; race < 10; ++race) {
    std::vector<ActorTag*> tags;
    for (int i = 0; i < 7; ++i) {
      Cart& opponent = SpawnKart<OpponentCartController>(rk::Vec3(2.0f * static_cast<float>(i), 0.0f, 10.0f));
      tags.push_back(&TagOn(opponent, names));
    }
    std::vector<std::string> seen;
    for (const ActorTag* tag : tags) {
      EXPECT_NE(tag->actorName, "YOU");
      EXPECT_EQ(std::count(seen.begin(), seen.end(), tag->actorName), 0) << tag->actorName << " twice in race " << race;
      seen.push_back(tag->actorName);
    }
    // An eighth opponent finds every name taken and gets one again rather than none.
    Cart& extra = SpawnKart<OpponentCartController>(rk::Vec3(0.0f, 0.0f, 20.0f));
    EXPECT_FALSE(TagOn(extra, names).actorName.empty());
    // The race is over: its karts and their tags go, and the next race draws from the whole list.
    for (ActorTag* tag : tags) engine.Destroy(tag->cart->gameObject());
    engine.Destroy(extra.gameObject());
    Frames(1);
  }
}

TEST_F(ActorTagTest, ThePlayerIsYouAndKeepsItsAuthoredLabel) {
  Cart& player = SpawnKart<PlayerCartController>(rk::Vec3(0.0f));
  ActorTag& tag = TagOn(player, "Ana\n");
  EXPECT_EQ(tag.actorName, "YOU");
  EXPECT_EQ(tag.actorNameText->text, "authored");
  EXPECT_FALSE(tag.actorCountryImage->sprite);
}

TEST(ActorTag, ShortStringCountsWholeCharacters) {
  const struct {
    std::string value;
    int max;
    std::string expected;
  } cases[] = {
      {"", 15, ""},
      {"Nell", 15, "Nell"},
      {"Percival Quattl", 15, "Percival Quattl"},  // exactly 15
      {"Percival Quattlebaum", 15, "Percival Quatt\u2026"},  // longer: 14 and an ellipsis
      {"Maximiliana Überholer", 15, "Maximiliana Üb\u2026"},
      {"Maximiliana Überholer", 14, "Maximiliana Ü\u2026"},  // the two-byte letter whole or not at all
      {"Maximiliana Überholer", 13, "Maximiliana\u2026"},    // no space before the ellipsis
      {"ÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓÓ", 15, "ÓÓÓÓÓÓÓÓÓÓÓÓÓÓ\u2026"},
      {"Zoë", 3, "Zoë"},
  };
  for (const auto& c : cases) EXPECT_EQ(ActorTag::ShortString(c.value, c.max), c.expected) << c.value;
}

TEST(OpponentExpressionIndicator, OnlyAnOpponentOutOfViewHasAMarkerOnTheEdgeTowardIt) {
  const rk::Vec2 screen(720.0f, 1280.0f);
  using P = OpponentExpressionIndicator;
  EXPECT_FALSE(P::Place(rk::Vec3(100.0f, 200.0f, 5.0f), screen).visible);  // in view: its tag shows it

  const struct {
    rk::Vec3 s;
    rk::Vec2 position;
    float angle;
  } edges[] = {
      {{360.0f, 5000.0f, 10.0f}, {360.0f, 1216.0f}, 0.0f},     // above: the box's top edge
      {{2000.0f, 640.0f, 10.0f}, {684.0f, 640.0f}, -90.0f},    // right: the box's side
      {{360.0f, -3000.0f, 10.0f}, {360.0f, 64.0f}, -180.0f},   // below: the box's bottom edge
      {{-4000.0f, 640.0f, 10.0f}, {36.0f, 640.0f}, 90.0f},     // left
      {{1080.0f, 1920.0f, 10.0f}, {684.0f, 1216.0f}, -29.3578f},  // up-right: the corner on that line
      {{1000.0f, 900.0f, 10.0f}, {684.0f, 771.625f}, -67.8906f},  // just off the right: near its height
  };
  for (const auto& e : edges) {
    const P::Placement p = P::Place(e.s, screen);
    ASSERT_TRUE(p.visible) << e.s.x << "," << e.s.y;
    EXPECT_NEAR(p.position.x, e.position.x, 1e-2f) << e.s.x << "," << e.s.y;
    EXPECT_NEAR(p.position.y, e.position.y, 1e-2f) << e.s.x << "," << e.s.y;
    EXPECT_NEAR(p.angleDegrees, e.angle, 1e-3f) << e.s.x << "," << e.s.y;
  }

  // Behind the camera the projection is mirrored about the centre: a kart behind and to the
  // right, which projects to the left, gets its marker on the right.
  const P::Placement behind = P::Place(rk::Vec3(100.0f, 600.0f, -5.0f), screen);
  ASSERT_TRUE(behind.visible);
  EXPECT_NEAR(behind.position.x, 684.0f, 1e-2f);
  EXPECT_GT(behind.position.y, 640.0f);
  const P::Placement straightBehind = P::Place(rk::Vec3(360.0f, 640.0f, -5.0f), screen);
  ASSERT_TRUE(straightBehind.visible);
  EXPECT_NEAR(straightBehind.position.y, 64.0f, 1e-2f);  // below the kart, on the bottom edge
}

TEST(PresentationTuning, TheNamesListIsCheckedNamingFileAndLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"Ana\n" + std::string(41, 'x') + "\n", "names.txt: line 2: expected a name of at most 40 characters"},
      {"Ana\n<b>Bo</b>\n", "names.txt: line 2: expected a name without markup ('<' or '>')"},
      {" Ana\n", "names.txt: line 1: expected a name without spaces at its ends"},
      {"\n\n", "names.txt: line 1: expected at least one name, one a line"},
  };
  for (const auto& c : cases) {
    try {
      (void)PresentationTuning::CheckNames(rk::TextAsset::FromText(c.text, "names.txt"));
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const rk::DataError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // The shipped list: sixty names, some too long for the label.
  const PresentationTuning shipped = PresentationTuning::Load(RAMKART_ASSET_DIR);
  std::vector<std::string> lines = shipped.names->Lines();
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  EXPECT_EQ(lines.size(), 60u);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return rk::utf8::Length(l) > 15; }));
}

TEST(RacerTagLayout, FarTagsGrowToStayReadableAndFadeOut) {
  RacerTagLayout layout;
  layout.tuning.minScreenHeight = 0.025f;
  layout.tuning.fadeStart = 50.0f;
  layout.tuning.fadeEnd = 80.0f;
  const struct {
    float distance, alpha;
  } fades[] = {{5.0f, 1.0f}, {50.0f, 1.0f}, {65.0f, 0.5f}, {80.0f, 0.0f}, {200.0f, 0.0f}};
  for (const auto& f : fades) EXPECT_NEAR(layout.DistanceAlpha(f.distance), f.alpha, 1e-5f) << f.distance;

  // 84 canvas units tall at 0.0065 world units each: 0.546 world units. Through a 60 degree view
  // the screen shows 2 d tan(30) world units, so near it keeps its built scale, far it grows to
  // take 2.5 % of the screen's height.
  const float base = 0.0065f;
  EXPECT_FLOAT_EQ(layout.ReadableScale(base, 84.0f, 5.0f, 60.0f), base);
  const float far = layout.ReadableScale(base, 84.0f, 60.0f, 60.0f);
  EXPECT_NEAR(84.0f * far / (2.0f * 60.0f * std::tan(30.0f * rk::kDeg2Rad)), 0.025f, 1e-5f);
  EXPECT_GT(far, base);
}

TEST(RacerTagLayout, ATagInTheWayMovesUpPastWhatItMeetsOrGivesUpPastTheLimit) {
  using Box = RacerTagLayout::ScreenBox;
  const Box tag{{0.0f, 0.0f}, {100.0f, 20.0f}};
  EXPECT_EQ(RacerTagLayout::LiftToClear(tag, {}, 50.0f), 0.0f);
  const std::vector<Box> beside{{{200.0f, 0.0f}, {300.0f, 20.0f}}};
  EXPECT_EQ(RacerTagLayout::LiftToClear(tag, beside, 50.0f), 0.0f);  // beside it: it stays
  // "YOU" just above its place, then a nearer tag above that: it climbs past both.
  const std::vector<Box> stack{{{-20.0f, 10.0f}, {60.0f, 30.0f}}, {{50.0f, 40.0f}, {150.0f, 60.0f}}};
  EXPECT_FLOAT_EQ(RacerTagLayout::LiftToClear(tag, stack, 100.0f), 61.0f);
  EXPECT_LT(RacerTagLayout::LiftToClear(tag, stack, 40.0f), 0.0f) << "too far from its kart: it hides instead";
}

TEST(FlyingCoinVisibility, ACoinShowsOnlyUntakenBeyondTheKartAndTheCamerasNearLimit) {
  FlyingCoinVisibility v;
  v.hideDistance = 7.0f;
  const struct {
    bool taken;
    float coin, kart;
    bool shows;
  } rows[] = {
      {false, 30.0f, 10.0f, true},   // ahead of the kart
      {true, 30.0f, 10.0f, false},   // taken: its burst plays, the coin is gone
      {false, 8.0f, 10.0f, false},   // passed: between the kart and the lens
      {false, 6.0f, 3.0f, false},    // right by the lens
      {false, 7.0f, 7.0f, true},
  };
  for (const auto& r : rows) EXPECT_EQ(v.Shows(r.taken, r.coin, r.kart), r.shows) << r.coin << " " << r.kart;

  // Nearing the lens it shrinks, from full size 4 units beyond the near limit to nothing at it.
  EXPECT_FLOAT_EQ(v.SizeAt(30.0f), 1.0f) << "without a shrink distance it keeps its size";
  v.shrinkDistance = 4.0f;
  EXPECT_FLOAT_EQ(v.SizeAt(30.0f), 1.0f);
  EXPECT_FLOAT_EQ(v.SizeAt(11.0f), 1.0f);
  EXPECT_FLOAT_EQ(v.SizeAt(9.0f), 0.5f);
  EXPECT_FLOAT_EQ(v.SizeAt(7.0f), 0.0f);
  EXPECT_FLOAT_EQ(v.SizeAt(3.0f), 0.0f);
}

TEST(PresentationTuning, TheTagLayoutIsChecked) {
  rk::DataFile file = rk::DataFile::Load(std::filesystem::path(RAMKART_ASSET_DIR) / "presentation.json");
  nlohmann::json root = file.root().json();
  root["tag"]["fadeEnd"] = root["tag"]["fadeStart"];
  try {
    (void)PresentationTuning::FromData(rk::DataFile::Parse(root.dump(), "presentation.json").root());
    ADD_FAILURE() << "accepted a fade that ends where it starts";
  } catch (const rk::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("tag.fadeEnd"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace game::test
