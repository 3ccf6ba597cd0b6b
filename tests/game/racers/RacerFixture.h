#pragma once
// Karts cloned from the real templates on a straight road, seen by a portrait camera that turns
// pointer positions into world offsets.
#include "engine/render/Camera.h"
#include "game/content/KartTemplates.h"
#include "../KartFixture.h"

namespace game::test {

class RacerFixture : public KartFixture {
 protected:
  static constexpr float kRoadLength = 600.0f;

  void SetUp() override {
    KartFixture::SetUp();
    if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
    rk::GameObject& cam = engine.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<rk::Camera>();
    BuildTrack({rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, kRoadLength / 2}), rk::SplinePoint({0, 0, kRoadLength})});
    player = BuildPlayerKartTemplate(engine, GameAssets::Get());
    opponent = BuildOpponentKartTemplate(engine, GameAssets::Get());
  }

  /// A clone of a template on the test road, its start step run.
  template <typename Controller>
  Controller& Spawn(const game::KartTemplate& from) {
    rk::GameObject& kart = engine.Instantiate(*from.root);
    Controller& c = *kart.GetComponent<Controller>();
    c.SetTrackSpline(track_.Get());
    engine.Frame(0.0f);
    return c;
  }

  /// Puts a kart at a percent of the road, `lateral` to its right, and lets the projection see it.
  void Place(CartController& c, float percent, float lateral = 0.0f) {
    c.cart->SetPosition(rk::Vec3(lateral, 0.05f, percent * kRoadLength));
  }

  /// Releases a kart the way the roster does.
  void Release(CartController& c) {
    c.cart->SetActive(true, false, true);
    c.SetControllerActive(true);
  }

  /// Pointer events at a screen x, at the height of the screen centre.
  void Pointer(rk::InputEvent::Kind kind, float x) { engine.input().Push({kind, {x, 640.0f}}); }

  game::KartTemplate player, opponent;
};

}  // namespace game::test
