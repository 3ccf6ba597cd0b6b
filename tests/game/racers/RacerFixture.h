#pragma once
// Karts cloned from the real templates on a straight road, seen by a portrait camera that turns
// pointer positions into world offsets.
#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/racers/KartTemplates.h"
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

  /// Stands the opponent 1.2 units from `player` at `degrees` from the track's forward.
  static void StandBeside(OpponentCartController& o, const CartController& player, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    o.cart->SetPosition(player.cart->rigidbody->position() + rk::Vec3(std::sin(r), 0.0f, std::cos(r)) * 1.2f);
  }

  /// The contact the player's body relay reports when it touches the opponent's body.
  static rk::Collision ContactWith(OpponentCartController& o) {
    rk::Collision c;
    c.gameObject = &o.gameObject().transform().Find("Body")->gameObject();
    c.collider = c.gameObject->GetComponent<rk::Collider>();
    rk::ContactPoint point;
    point.point = o.cart->rigidbody->position();
    c.contacts.push_back(point);
    return c;
  }

  /// A contact with a new piece of ground on `layer`.
  rk::Collision Ground(int layer, const char* tag = "Untagged") {
    rk::GameObject& g = engine.CreateObject("Ground");
    g.SetLayer(layer);
    g.tag = tag;
    rk::Collision c;
    c.gameObject = &g;
    return c;
  }

  /// Clones of an effect template riding on the kart's visuals.
  static int EffectsNamed(const CartController& p, const std::string& name) {
    int n = 0;
    for (const rk::Transform* child : p.cart->cartVisuals->transform().children())
      if (child->gameObject().name.rfind(name, 0) == 0 && child->gameObject().GetComponent<rk::ParticleSystem>()) ++n;
    return n;
  }

  game::KartTemplate player, opponent;
};

}  // namespace game::test
