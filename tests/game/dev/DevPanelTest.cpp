// The one field description the inspector walks, and the tuning files it reads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

#include "../GameFixture.h"
#include "engine/core/FieldList.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/racers/Cart.h"
#include "game/race/CartManager.h"
#include "game/dev/LiveTuning.h"
#include "game/dev/TuningWatcher.h"
#include "game/presentation/camera/CameraController.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"
#include "../TheGame.h"
#include "tests/TempFolder.h"

namespace game::test {
namespace {

const rk::DescribedField* Named(const std::vector<rk::DescribedField>& fields, const std::string& name) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const rk::DescribedField& f) { return f.name == name; });
  return it == fields.end() ? nullptr : &*it;
}

TEST(DevPanelFields, TheKartBodyDescribesItsSpeedAndBoostsWithRanges) {
  rk::Engine engine;
  rk::GameObject& kart = engine.CreateObject("Kart");
  Cart& cart = kart.AddComponent<Cart>();
  const auto fields = rk::FieldList::Of(cart);

  const rk::DescribedField* speed = Named(fields, "acceleration");
  ASSERT_NE(speed, nullptr);
  ASSERT_TRUE(std::holds_alternative<float*>(speed->value));
  EXPECT_EQ(std::get<float*>(speed->value), &cart.acceleration);
  EXPECT_TRUE(speed->range.bounded());
  EXPECT_LE(speed->range.min, 0.0f);
  EXPECT_GT(speed->range.max, cart.acceleration);
  for (const char* name : {"boostStrength", "boostDuration", "initialAcceleration", "baseAcceleration"})
    EXPECT_NE(Named(fields, name), nullptr) << name;
  const rk::DescribedField* active = Named(fields, "isActive");
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(std::holds_alternative<bool*>(active->value));

  // An edit through the description is an edit of the live component.
  *std::get<float*>(speed->value) = 37.5f;
  EXPECT_EQ(cart.acceleration, 37.5f);
}

/// In a race, the components a developer tunes describe distinct names, and every value the race
/// runs with lies inside its field's range (a range that refuses the authored value is wrong).
TEST(DevPanelFields, TheRaceComponentsDescribeDistinctFieldsHoldingTheirRaceValues) {
  GameFixture game;
  game.StartRace();
  CartManager* roster = TheGame().cartManager.Get();
  ASSERT_NE(roster, nullptr);
  PlayerCartController* player = roster->playerCart.Get();
  ASSERT_NE(player, nullptr);
  std::vector<rk::Component*> components{player, player->cart.Get(), TheGame().cameraController.Get()};
  const auto opponents = game.engine.FindObjectsOfType<OpponentCartController>();
  ASSERT_FALSE(opponents.empty());
  components.push_back(opponents.front());

  for (rk::Component* c : components) {
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->TypeName());
    const auto fields = rk::FieldList::Of(*c);
    EXPECT_GE(fields.size(), 5u);
    std::set<std::string> names;
    for (const rk::DescribedField& f : fields) {
      EXPECT_TRUE(names.insert(f.name).second) << "described twice: " << f.name;
      if (!f.range.bounded()) continue;
      std::visit(
          [&](auto* v) {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) {
              EXPECT_GE(static_cast<float>(*v), f.range.min) << f.name;
              EXPECT_LE(static_cast<float>(*v), f.range.max) << f.name;
            }
          },
          f.value);
    }
  }
}

TEST(DevPanelFields, AClonedKartDescribesItsOwnFieldsAndStillPointsAtItsOwnParts) {
  rk::Engine engine;
  rk::GameObject& kart = engine.CreateObject("Kart");
  rk::GameObject& visuals = engine.CreateObject("Visuals", &kart.transform());
  Cart& cart = kart.AddComponent<Cart>();
  cart.cartVisuals = &visuals;
  cart.acceleration = 31.0f;

  rk::GameObject& copy = engine.Instantiate(kart);
  Cart& cloned = *copy.GetComponent<Cart>();
  ASSERT_EQ(copy.transform().children().size(), 1u);
  EXPECT_EQ(cloned.cartVisuals.Get(), &copy.transform().children().front()->gameObject());
  EXPECT_EQ(cloned.acceleration, 31.0f);

  const auto fields = rk::FieldList::Of(cloned);
  const rk::DescribedField* speed = Named(fields, "acceleration");
  ASSERT_NE(speed, nullptr);
  *std::get<float*>(speed->value) = 44.0f;
  EXPECT_EQ(cloned.acceleration, 44.0f);
  EXPECT_EQ(cart.acceleration, 31.0f);

  // References are listed by their field's name with the object they point at: the clone's own.
  const rk::DescribedField* parts = Named(fields, "cartVisuals");
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->kind, rk::FieldKind::Reference);
  ASSERT_TRUE(std::holds_alternative<rk::ObjectId*>(parts->value));
  EXPECT_EQ(rk::ObjectRegistry::Lookup(*std::get<rk::ObjectId*>(parts->value)),
            &copy.transform().children().front()->gameObject());
}

/// A copy of assets/camera.json in a folder of the test's own, edited and read again.
class TuningFiles : public rk::test::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    Use("camera.json");
  }
  /// Works on a copy of this file of assets/ instead.
  void Use(const std::string& name) {
    file_ = dir / name;
    std::ifstream in(std::filesystem::path(RAMKART_ASSET_DIR) / name);
    std::stringstream text;
    text << in.rdbuf();
    original_ = text.str();
    Write(original_);
  }

  /// Writes the file with a modification time unlike any before, as a save in an editor does.
  void Write(const std::string& text) {
    std::ofstream(file_) << text;
    stamp_ += std::chrono::seconds(5);
    std::filesystem::last_write_time(file_, stamp_);
  }
  /// The file with one field's value replaced.
  [[nodiscard]] std::string With(const std::string& field, const std::string& value) const {
    std::string text = original_;
    const std::string key = "\"" + field + "\": ";
    const auto at = text.find(key);
    EXPECT_NE(at, std::string::npos) << field;
    const auto end = text.find(',', at);
    text.replace(at + key.size(), end - at - key.size(), value);
    return text;
  }

  std::filesystem::path file_;
  std::string original_;
  std::filesystem::file_time_type stamp_ = std::filesystem::file_time_type::clock::now();
};

TEST_F(TuningFiles, ASavedEditReachesTheRaceCameraAndABadOneIsRefusedWithTheLoadersMessage) {
  GameFixture game;
  game.StartRace();
  CameraController* camera = TheGame().cameraController.Get();
  ASSERT_NE(camera, nullptr);

  dev::TuningWatcher watcher;
  watcher.Watch(file_, dev::ApplyCameraTuning(TheGame()));
  dev::TuningWatcher::File& f = watcher.files().front();
  watcher.CheckNow();
  EXPECT_EQ(f.reloads, 0) << "an unchanged file is not read again";

  Write(With("cameraLead", "17.5"));
  watcher.CheckNow();
  EXPECT_TRUE(f.ok) << f.status;
  EXPECT_EQ(f.reloads, 1);
  EXPECT_FLOAT_EQ(camera->cameraLead, 17.5f);

  // Out of range, the wrong type, broken JSON: refused, named, and the camera keeps its values.
  for (const auto& [bad, names] : std::vector<std::pair<std::string, std::string>>{
           {With("tiltStrength", "500"), "tiltStrength"},
           {With("defaultFOV", "\"wide\""), "defaultFOV"},
           {original_.substr(0, original_.size() / 2), "camera.json"},
       }) {
    SCOPED_TRACE(names);
    Write(bad);
    watcher.CheckNow();
    EXPECT_FALSE(f.ok);
    EXPECT_NE(f.status.find("camera.json"), std::string::npos) << f.status;
    EXPECT_NE(f.status.find(names), std::string::npos) << f.status;
    EXPECT_FLOAT_EQ(camera->cameraLead, 17.5f);
  }

  Write(original_);
  watcher.CheckNow();
  EXPECT_TRUE(f.ok) << f.status;
  EXPECT_FLOAT_EQ(camera->cameraLead, 12.0f);
}

TEST_F(TuningFiles, ASavedRacersFileReachesTheRacesKartsAndTheirTemplates) {
  Use("racers.json");
  GameFixture game;
  game.StartRace();
  const CartManager* roster = TheGame().cartManager.Get();
  ASSERT_NE(roster, nullptr);
  ASSERT_TRUE(roster->playerCart && roster->playerTemplate && !roster->opponentCarts.empty());

  dev::TuningWatcher watcher;
  watcher.Watch(file_, dev::ApplyRacerTuning(TheGame()));
  dev::TuningWatcher::File& f = watcher.files().front();
  // The player's steering comes first in the file, the opponents' after it.
  Write(With("steeringStrength", "31"));
  watcher.CheckNow();
  EXPECT_TRUE(f.ok) << f.status;
  EXPECT_FLOAT_EQ(roster->playerCart->steeringStrength, 31.0f);
  EXPECT_FLOAT_EQ(roster->playerTemplate->steeringStrength, 31.0f) << "the next race's kart too";

  Write(With("steeringStrength", "-4"));
  watcher.CheckNow();
  EXPECT_FALSE(f.ok);
  EXPECT_NE(f.status.find("racers.json"), std::string::npos) << f.status;
  EXPECT_NE(f.status.find("steeringStrength"), std::string::npos) << f.status;
  EXPECT_FLOAT_EQ(roster->playerCart->steeringStrength, 31.0f) << "a refused file changes nothing";
}

TEST_F(TuningFiles, PollingLooksAtTheFilesOnceASecond) {
  rk::Engine engine;  // a game with no race scene
  dev::TuningWatcher watcher;
  watcher.Watch(file_, dev::ApplyCameraTuning(GameContext::Of(engine)));
  dev::TuningWatcher::File& f = watcher.files().front();
  watcher.Poll(100.0);
  Write(With("cameraLead", "20"));
  watcher.Poll(100.5);
  EXPECT_EQ(f.reloads, 0);
  watcher.Poll(101.0);
  EXPECT_EQ(f.reloads, 1);
  EXPECT_TRUE(f.ok) << f.status;  // read, with no race camera to give it to
}

}  // namespace
}  // namespace game::test
