// Every gameplay event of the player's race gives one sound, one visual and one haptic of its
// strength, and the haptic's authored pattern reaches the device once; with vibration switched
// off nothing reaches it. The item icons the HUD shows are real pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/UiImage.h"
#include "game/track/TrackObjectTemplates.h"
#include "game/audio/AudioManager.h"
#include "game/track/objects/BoostPad.h"
#include "game/track/objects/Coin.h"
#include "game/track/objects/Item.h"
#include "game/track/objects/ItemPickup.h"
#include "game/screens/UserInterfaceController.h"
#include "game/screens/widgets/CoinPickup.h"
#include "racers/RacerFixture.h"

namespace rk {
// Readable failures: kinds and patterns by name and pulses.
inline void PrintTo(HapticKind k, std::ostream* os) { *os << HapticKindName(k); }
// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads must
// stay in rk beside the haptic types; elsewhere they would be passed over.
inline void PrintTo(const HapticPattern& p, std::ostream* os) {
  for (const HapticPulse& h : p.pulses) *os << "[" << h.milliseconds << " ms at " << h.strength << ", " << h.pauseMilliseconds << " ms pause]";
}
}  // namespace rk

namespace game::test {
namespace {

/// The device end of the haptics: keeps every pattern it is asked to play.
struct RecordingHaptics : rk::HapticsBackend {
  // Not owned, and Play uses it without a check, so it must be set before the device is handed to
  // the engine.
  std::vector<rk::HapticPattern>* played = nullptr;
  void Play(const rk::HapticPattern& pattern) override { played->push_back(pattern); }
};

// Puts one player kart on the track and records what its events cause on three lists: sounds
// started, haptic kinds played and patterns that reached the device. Tests mostly call the event
// handlers directly instead of waiting for physics to bring about a contact, then compare the
// lists. Forget empties them between events.
class EventFeedbackTest : public RacerFixture {
 protected:
  void SetUp() override {
    RacerFixture::SetUp();
    engine.AddSystem<rk::AudioSystem>(false);
    engine.screen() = {720, 1280};
    engine.prefs().SetInt("tutorialKill", -1);  // no tutorial slowing the knock-out down
    ui = &engine.CreateObject("UserInterfaceController").AddComponent<UserInterfaceController>();
    audio = &engine.CreateObject("AudioManager")
                 .AddComponent<AudioManager>(std::filesystem::path(RAMKART_ASSET_DIR) / "sounds.json");
    engine.haptics().SetPatterns(GameAssets::Get().haptics);
    auto device = std::make_unique<RecordingHaptics>();
    // Has to come before the move below, which leaves this pointer empty.
    device->played = &felt;
    (void)engine.haptics().SetBackend(std::move(device));
    // The kind is recorded here and the pattern at the device, so a kind played with the wrong
    // pattern shows up as well.
    engine.haptics().OnPlayed.Add([this](rk::HapticKind k) { kinds.push_back(k); });
    // Needs the audio system added above. It is connected before the player exists, so NameOf must
    // cope with a null player.
    engine.GetSystem<rk::AudioSystem>()->OnPlay.Add([this](const rk::AudioSource& s) { heard.push_back(NameOf(s)); });

    objects = BuildTrackObjectTemplates(engine, GameAssets::Get().trackObjects);
    you = &Spawn<PlayerCartController>(player);
    Place(*you, 0.2f);
    Release(*you);
    // Handed to trigger handlers as the collider that touched them, standing in for a physics
    // contact.
    body = you->cart->rigidbody->gameObject().transform().Find("Body")->gameObject().GetComponent<rk::Collider>();
    Frames(1);
  }

  /// A clone of a track-object template well off the road, its start step run.
  rk::GameObject& Away(const std::string& name) {
    // The distance keeps the kart from touching the object by itself, which would add a second
    // event to the one the test makes. The frame of zero length runs the start step without
    // letting time pass.
    rk::GameObject& o = engine.Instantiate(*objects.byName.at(name).Get(), rk::Vec3(200.0f, 0.0f, 0.0f), rk::kIdentity);
    engine.Frame(0.0f);
    return o;
  }

  /// The rocket template the item boxes hand out.
  rk::GameObject& RocketTemplate() {
    // Searches by component, so the order of the items doesn't matter. It reads the template's
    // list, which still has its rocket after a test empties the entries of a cloned box.
    for (const ItemInstace& entry : objects.byName.at("ItemBox")->GetComponent<ItemPickup>()->items)
      if (entry.item && entry.item->GetComponent<ItemRocket>()) return *entry.item.Get();
    // ADD_FAILURE records the failure but doesn't leave the function, so a reference still has to
    // be returned.
    ADD_FAILURE() << "no rocket among the item box's items";
    return *objects.byName.at("ItemBox").Get();
  }

  ItemRocket& Fire(CartController& launcher) {
    rk::GameObject& r = engine.Instantiate(RocketTemplate());
    ItemRocket& rocket = *r.GetComponent<ItemRocket>();
    // Set before any further frame runs, so the rocket knows who launched it when it first
    // updates.
    rocket.effector = &launcher;
    return rocket;
  }

  // The percent is a fraction of the track: 0.19 stands just behind the player, who is placed at
  // 0.2.
  OpponentCartController& Rival(float percent, float lateral) {
    OpponentCartController& o = Spawn<OpponentCartController>(opponent);
    Place(o, percent, lateral);
    Release(o);
    return o;
  }

  void StandAt(OpponentCartController& o, float degrees) { StandBeside(o, *you, degrees); }

  /// The player runs into `o`, standing `degrees` round from it, at `steering` of side speed.
  void Ram(OpponentCartController& o, float degrees, float steering) {
    StandAt(o, degrees);
    // The side speed decides the outcome: from the same 90 degrees, 0.3 is only a bump while 2.0
    // knocks the rival out. It must be set before the contact is reported.
    you->currentSteeringVelocity = steering;
    you->OnOpponentCollision(ContactWith(o));
  }
  int EffectsOnKart(const std::string& name) const { return EffectsNamed(*you, name); }

  // A missing effect can't pass the check for one more play: missing before and after gives a
  // difference of 0, and appearing in between gives at least 1000.
  static int Plays(const rk::Ref<rk::ParticleSystem>& effect) { return effect ? effect->playCount() : -1000; }

  // Identifies a sound by its clip. The first match in the audio manager's list wins; the kart's
  // two loops are then compared with the player's own sources, and other clips fall back to their
  // own name.
  std::string NameOf(const rk::AudioSource& s) const {
    for (const Sound& sound : audio->sounds)
      if (sound.clip == s.clip) return sound.name;
    if (you && you->engineThrusterAudioSource && s.clip == you->engineThrusterAudioSource->clip) return "Thruster_Loop";
    if (you && you->engineAudioSource && s.clip == you->engineAudioSource->clip) return "Engine_Loop";
    return s.clip ? s.clip->name() : "?";
  }

  void Forget() {
    heard.clear();
    kinds.clear();
    felt.clear();
  }

  UserInterfaceController* ui = nullptr;
  AudioManager* audio = nullptr;
  TrackObjectSet objects;
  PlayerCartController* you = nullptr;
  rk::Collider* body = nullptr;
  std::vector<std::string> heard;
  std::vector<rk::HapticKind> kinds;
  std::vector<rk::HapticPattern> felt;
};

TEST_F(EventFeedbackTest, EveryEventGivesOneSoundOneVisualAndOneHapticOfItsStrength) {
  using K = rk::HapticKind;
  OpponentCartController* behind = nullptr;
  OpponentCartController* rival = nullptr;
  ItemRocket* rocket = nullptr;
  rk::GameObject* pad = &Away("BoostPad");
  rk::GameObject* coin = &Away("Coin");
  rk::GameObject* box = &Away("ItemBox");
  rk::GameObject* puddle = &Away("Puddle");
  ItemPickup& pickup = *box->GetComponent<ItemPickup>();
  // Empties the entries but keeps their number, so the box is still taken while no item adds
  // sounds or haptics of its own.
  for (ItemInstace& entry : pickup.items) entry.item = {};  // the box alone: what an item does is its own event

  struct Row {
    const char* event;
    std::function<void()> act;          ///< makes the event happen
    int frames;                         ///< frames the event may take to play out
    std::vector<std::string> sounds;    ///< each heard once, and nothing else
    K haptic;
    std::function<int()> visual;        ///< counts the event's visual; it must go up by one
    // Runs once the row's checks are done, to leave the track ready for the next row; by default
    // it does nothing.
    std::function<void()> after = [] {};
  };
  // Sums over all rockets in the scene because the count before the event is taken when the row's
  // rocket doesn't exist yet.
  const auto rocketBursts = [this] {
    int n = 0;
    for (RocketImpact* r : engine.FindObjectsOfType<RocketImpact>()) n += Plays(r->impactVFX);
    return n;
  };
  // The rows share one race and depend on their order: the second row creates the kart that the
  // third one hits, and the first ram creates the rival for the next ram and the knock-out. The
  // launch row's visual is a flag rather than a count: 0 while there is no rocket, 1 once its
  // trail plays.
  const std::vector<Row> rows = {
      {"rocket launch", [&] { rocket = &Fire(*you); }, 1, {"Rocket_Launch"}, K::LightImpact,
       [&] { return rocket && rocket->gameObject().GetComponent<RocketImpact>()->trail->isPlaying() ? 1 : 0; },
       [&] { engine.Destroy(rocket->gameObject()); rocket = nullptr; }},
      {"rocket impact on the player",
       [&] {
         behind = &Rival(0.19f, 0.0f);
         Frames(2);  // the standings see it behind the player
         rocket = &Fire(*behind);
         // Stops at the impact, and after 120 frames at the latest, so a rocket that misses fails
         // the row instead of hanging the test.
         for (int i = 0; i < 120 && !rocket->hasHit(); ++i) Frames(1);
         // Inside a lambda this leaves only the lambda; the row's remaining checks still run.
         ASSERT_TRUE(rocket->hasHit());
         EXPECT_EQ(rocket->target(), you->cart.Get());
       },
       1, {"Rocket_Impact"}, K::HeavyImpact, rocketBursts},
      {"rocket impact of the player's rocket",
       [&] {
         // The launch belongs to this row too, so both sounds are expected. In the row before, the
         // rival fired, and only the impact is heard and felt.
         rocket = &Fire(*you);
         for (int i = 0; i < 120 && !rocket->hasHit(); ++i) Frames(1);
         ASSERT_TRUE(rocket->hasHit());
         EXPECT_EQ(rocket->target(), behind->cart.Get());
       },
       1, {"Rocket_Launch", "Rocket_Impact"}, K::MediumImpact, rocketBursts,
       [&] { behind->cart->SetPosition(rk::Vec3(-100.0f, 0.05f, 10.0f)); }},  // out of the way for good
      {"coin", [&] { coin->GetComponent<Coin>()->OnTriggerEnter(*body); }, 2, {"Coin"}, K::Selection,
       [&] { return static_cast<int>(engine.FindObjectsOfType<CoinPickup>().size()); }},
      {"boost pad", [&] { pad->GetComponent<BoostPad>()->Boost(*body); }, 2, {"Boost"}, K::LightImpact,
       [&] { return Plays(you->cart->speedUpVFX); }},
      {"item pickup", [&] { pickup.OnTriggerEnter(*body); }, 1, {"Item"}, K::MediumImpact,
       [&] { return Plays(pickup.pickupParticles); }},
      {"puddle", [&] { puddle->GetComponent<BoostPad>()->Boost(*body); }, 1, {"Water"}, K::LightImpact,
       [&] { return Plays(you->cart->waterSplashVFX.front()); }},
      {"ram contact from the side",
       [&] {
         // Where it spawns hardly matters, because Ram moves it beside the player before the
         // contact.
         rival = &Rival(0.5f, 0.0f);
         Ram(*rival, 90.0f, 0.3f);
       },
       0, {"Bump"}, K::MediumImpact, [&] { return EffectsOnKart("Bump"); }},
      {"ram contact nosing into one ahead", [&] { Ram(*rival, 20.0f, 0.1f); }, 0, {"Bump"}, K::MediumImpact,
       [&] { return EffectsOnKart("Bump"); }},
      {"knock-out",
       [&] {
         Ram(*rival, 90.0f, 2.0f);
         ASSERT_TRUE(rival->knockedOut());
       },
       0, {"Hit_Opponent", "Crash"}, K::HeavyImpact, [&] { return EffectsOnKart("KillBounce"); }},
      {"fever start", [&] { you->cart->FeverBoost(you->feverModeSpeedMltpl, you->feverModeDuration); }, 1,
       {"Thruster_Loop"}, K::HeavyImpact, [&] { return Plays(you->cart->feverVFX.front()); }},
      {"losing", [&] { you->OnTrackCollisionEnter(Ground(12, "Untagged")); }, 2, {"Lose"}, K::HeavyImpact,
       [&] { return EffectsOnKart("Wreck"); },
       [&] {
         // Brings the player back after losing, so the landing row starts with a kart that is
         // racing again.
         you->Revive();
         Frames(1);
       }},
      {"landing", [&] { you->OnLandingCollisionEnter(Ground(10, "Landing")); }, 2, {"Drift"}, K::HeavyImpact,
       [&] { return Plays(you->cart->smokeVFX.front()); }},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    // Also drops what the setup or the previous row's clean-up has recorded.
    Forget();
    const int before = row.visual();
    row.act();
    Frames(row.frames);
    // Sorted copies make the order of the sounds irrelevant, while a sound played twice still
    // makes the lists differ.
    std::vector<std::string> sounds = heard, expected = row.sounds;
    std::sort(sounds.begin(), sounds.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(row.visual() - before, 1) << "its visual plays once";
    // A rocket the player fires is felt at its launch and again at its impact.
    std::vector<K> wanted = {row.haptic};
    // The haptics are compared unsorted, so the launch's light impact has to come first.
    if (std::string(row.event) == "rocket impact of the player's rocket") wanted.insert(wanted.begin(), K::LightImpact);
    EXPECT_EQ(kinds, wanted);
    std::vector<rk::HapticPattern> patterns;
    for (K k : wanted) patterns.push_back(engine.haptics().patterns()[k]);
    EXPECT_EQ(felt, patterns) << "the kind's authored pattern reaches the device once";
    row.after();
  }
}

TEST_F(EventFeedbackTest, WithVibrationSwitchedOffNothingReachesTheDeviceButTheSoundsStillPlay) {
  // Switched off before any event, and the kinds are expected to stay empty too: a suppressed
  // haptic isn't even announced as played.
  state->hapticsEnabled = false;
  rk::GameObject& pad = Away("BoostPad");
  rk::GameObject& coin = Away("Coin");
  OpponentCartController& rival = Rival(0.5f, 0.0f);
  Forget();
  pad.GetComponent<BoostPad>()->Boost(*body);
  coin.GetComponent<Coin>()->OnTriggerEnter(*body);
  // At a side speed of 2.0 this is a knock-out with two sounds, so the four events here make five.
  Ram(rival, 90.0f, 2.0f);
  you->OnLandingCollisionEnter(Ground(10, "Landing"));
  Frames(2);
  EXPECT_TRUE(felt.empty());
  EXPECT_TRUE(kinds.empty());
  std::vector<std::string> sorted = heard;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"Boost", "Coin", "Crash", "Drift", "Hit_Opponent"}));
}

TEST_F(EventFeedbackTest, ATakenItemShowsItsOwnPictureInTheHud) {
  const std::vector<ItemInstace>& items = objects.byName.at("ItemBox")->GetComponent<ItemPickup>()->items;
  // Both entries are indexed below, so a different number of items has to end the test here.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NE(items[0].icon, items[1].icon);
  for (const ItemInstace& entry : items) {
    ASSERT_TRUE(entry.icon && entry.icon->texture) << "a picture, not a blank square";
    EXPECT_GT(entry.icon->size.x, 0.0f);
    // Hands the icon straight to the interface, without a box being taken.
    ui->PowerupPickup(entry.icon);
    EXPECT_EQ(ui->hud().powerupIcon->sprite, entry.icon);
    Frames(1);
  }
  // Doesn't assume which entry comes first: the icon is taken from the first entry if that holds
  // the speed item, otherwise from the second.
  EXPECT_EQ(items[0].item->GetComponent<ItemSpeed>() ? items[0].icon->name : items[1].icon->name, "Speed");
}

}  // namespace
}  // namespace game::test
