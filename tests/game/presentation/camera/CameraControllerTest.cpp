#include "game/presentation/camera/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/camera/CameraRig.h"
#include "game/presentation/SpeedParticleController.h"
#include "tests/game/KartFixture.h"
#include "tests/game/TheGame.h"

namespace game::test {
namespace {

/// The race scene's own camera rig over a straight road along +z, with the player's kart whose
/// controller fields the test writes the way the player's controller writes them.
class CameraControllerTest : public KartFixture {
 protected:
  static constexpr float kStartDistance = 40.0f;

  void SetUp() override {
    KartFixture::SetUp();
    BuildTrack({rk::SplinePoint({0, 0, 0}), rk::SplinePoint({0, 0, 300}), rk::SplinePoint({0, 0, 600})});
    if (!GameAssets::Loaded()) GameAssets::Load(RAMKART_ASSET_DIR);
    lens = &BuildCameraRig(engine, GameAssets::Get());
    cam = lens->GetComponent<CameraController>();
    cam->SetTrackSpline(track_.Get());
    // The start distance is authored on the template: the kart and the camera both read it
    // before the first frame, which the tests run themselves.
    rk::GameObject& prototype = KartTemplate<PlayerCartController>();
    prototype.GetComponent<PlayerCartController>()->startDistance = kStartDistance;
    cart = engine.Instantiate(prototype, {0.0f, 0.5f, kStartDistance}, rk::kIdentity).GetComponent<Cart>();
    cart->rigidbody->SetKinematic(true);
    player = static_cast<PlayerCartController*>(cart->cartController());
    player->SetTrackSpline(track_.Get());
    frame = &engine.CreateObject("Track Frame");
    player->t = *frame;
    Place(kStartDistance, 0.0f);
  }

  /// The kart `distance` down the road and `lateral` off the centre line, its track frame on the
  /// centre line beside it.
  void Place(float distance, float lateral) {
    cart->rigidbody->SetPosition({lateral, 0.5f, distance});
    frame->transform().SetPosition({0.0f, 0.0f, distance});
    player->cartRelativeTrackPosition = {lateral, 0.5f, 0.0f};
  }

  /// Drives the kart at `speed` for `frames` frames.
  void Drive(float speed, int frames, float lateral = 0.0f) {
    for (int i = 0; i < frames; ++i) {
      Place(distance_ += speed * kFrame, lateral);
      Frames(1);
    }
  }

  /// Starts the race the way the start control does.
  void Release() {
    Frames(1);  // pre-game: the camera finds the player
    GameState::SetGameState(TheGame(), EGameState::InGame);
  }

  [[nodiscard]] rk::Transform& rig() const { return cam->rig->transform(); }
  [[nodiscard]] rk::Camera& lensCamera() const { return *lens->GetComponent<rk::Camera>(); }
  /// Where the kart shows on screen, 0..1 from bottom-left.
  [[nodiscard]] rk::Vec3 KartOnScreen() const {
    return lensCamera().WorldToViewportPoint(cart->rigidbody->position());
  }

  rk::GameObject* lens = nullptr;
  CameraController* cam = nullptr;
  Cart* cart = nullptr;
  PlayerCartController* player = nullptr;
  rk::GameObject* frame = nullptr;
  float distance_ = kStartDistance;
};

TEST_F(CameraControllerTest, PreGameWaitsAtThePlayersStartWithThePreGameOffset) {
  Frames(1);
  EXPECT_EQ(cam->player(), player);
  EXPECT_EQ(cam->target.Get(), cart);
  EXPECT_EQ(cam->activeCameraOffset(), cam->preGameOffset);
  // Placed at the start point before the first step, then easing toward the pre-game view.
  EXPECT_NEAR(rig().position().z, kStartDistance, 1.0f);
  Frames(180);
  const rk::Vec3 expected = rk::Vec3(0.0f, 0.0f, kStartDistance) + cam->preGameOffset;
  EXPECT_LT(rk::Distance(rig().position(), expected), 0.05f);
  EXPECT_EQ(lens->GetComponentInChildren<SpeedParticleController>()->cart.Get(), cart);
}

TEST_F(CameraControllerTest, AfterTheReleaseTheRigFollowsThePlayerDownTheRoad) {
  Release();
  EXPECT_EQ(cam->activeCameraOffset(), rk::Vec3(0.0f));
  Drive(22.0f, 240);
  // A steady chase: the rig trails the kart by speed / positionSmoothing.
  const float lag = 22.0f / cam->positionSmoothing;
  EXPECT_NEAR(rig().position().z, distance_ - lag, 0.5f);
  EXPECT_NEAR(rig().position().x, 0.0f, 0.01f);
  const rk::Vec3 eye = lens->transform().position();
  EXPECT_LT(eye.z, cart->rigidbody->position().z);
  EXPECT_GT(eye.y, cart->rigidbody->position().y + 2.0f);
}

TEST_F(CameraControllerTest, ThePlayersKartSitsLowAndOnScreenInPortraitAcrossTheRoad) {
  engine.screen() = {720, 1280};
  Release();
  // Centre, both kerbs: the rig follows only part of the lateral offset, yet the kart stays in
  // the lower half and inside the narrow portrait frame, with the road ahead above it.
  for (float lateral : {0.0f, 4.2f, -4.2f}) {
    Drive(22.0f, 180, lateral);
    const rk::Vec3 onScreen = KartOnScreen();
    EXPECT_GT(onScreen.z, 0.0f) << lateral;
    EXPECT_GT(onScreen.y, 0.1f) << lateral;
    EXPECT_LT(onScreen.y, 0.45f) << lateral;
    EXPECT_GT(onScreen.x, 0.15f) << lateral;
    EXPECT_LT(onScreen.x, 0.85f) << lateral;
    EXPECT_NEAR(rig().position().x, lateral * cam->verticalPositionStrength, 0.05f) << lateral;
    const rk::Vec3 roadAhead = lensCamera().WorldToViewportPoint({0.0f, 0.0f, distance_ + 40.0f});
    EXPECT_GT(roadAhead.y, onScreen.y) << lateral;
    EXPECT_LT(roadAhead.y, 1.0f) << lateral;
  }
}

TEST_F(CameraControllerTest, PositionSmoothingIsReadEveryStepSoTheRostersScalingTakesHold) {
  Release();
  Drive(24.0f, 240);
  const float lagBefore = distance_ - rig().position().z;
  cam->positionSmoothing *= 2.0f;  // what the roster does with the speed upgrade
  Drive(24.0f, 240);
  const float lagAfter = distance_ - rig().position().z;
  // A rig easing by f = rate x step toward a point moving d per step trails it by d (1 - f) / f.
  const auto lag = [](float rate) {
    const float f = rate * kFrame, d = 24.0f * kFrame;
    return d * (1.0f - f) / f;
  };
  EXPECT_NEAR(lagBefore, lag(cam->positionSmoothing * 0.5f), 0.02f);
  EXPECT_NEAR(lagAfter, lag(cam->positionSmoothing), 0.02f);
}

TEST_F(CameraControllerTest, RollFollowsTheSteeringOnlyOnTheRoad) {
  Release();
  player->currentSteeringVelocity = 2.0f;
  Drive(20.0f, 240);
  const float roll = -2.0f * cam->tiltStrength;
  EXPECT_NEAR(cam->currentTilt(), roll, 0.01f);
  EXPECT_NEAR(rk::DeltaAngle(0.0f, rig().localEulerAngles().z), roll, 0.05f);
  // Gliding: the roll eases out with the rotation while the tilt keeps its last value.
  const float kept = cam->currentTilt();
  player->isGliding = true;
  Drive(20.0f, 300);
  EXPECT_NEAR(rk::DeltaAngle(0.0f, rig().eulerAngles().z), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(cam->currentTilt(), kept);
}

TEST_F(CameraControllerTest, TheGlideViewTakesOverWhenThePlayerGlides) {
  Release();
  Drive(20.0f, 60);
  player->isGliding = true;
  player->steeringPercentSigned = 0.5f;
  cart->cartVisuals->transform().SetRotation(rk::Euler(0.0f, 30.0f, 0.0f));
  const rk::Transform& visuals = cart->cartVisuals->transform();
  for (int i = 0; i < 300; ++i) {
    cart->rigidbody->SetPosition({0.0f, 6.0f, distance_});
    Frames(1);
  }
  const rk::Vec3 expected = cart->rigidbody->position() +
                            rk::Vec::Right * (0.5f * 2.0f * cam->flyingVerticalPositionStrength) +
                            visuals.TransformDirection(cam->glidingJumpOffset);
  EXPECT_LT(rk::Distance(rig().position(), expected), 0.05f);
  EXPECT_NEAR(rk::DeltaAngle(rig().eulerAngles().y, 30.0f), 0.0f, 0.1f);
  // Back on the road the chase view returns.
  player->isGliding = false;
  Drive(20.0f, 300);
  EXPECT_NEAR(rig().position().x, 0.0f, 0.05f);
  EXPECT_NEAR(rk::DeltaAngle(rig().eulerAngles().y, 0.0f), 0.0f, 0.1f);
}

TEST_F(CameraControllerTest, WhileGlidingThePositionFollowDoublesAsTheKartRises) {
  Release();
  player->isGliding = true;
  cart->rigidbody->SetKinematic(false);
  struct Case {
    float verticalVelocity;
    float factor;
  };
  for (const Case c : {Case{4.0f, 2.0f}, Case{-4.0f, 1.0f}}) {
    for (int i = 0; i < 180; ++i) {
      cart->rigidbody->SetVelocity({0.0f, c.verticalVelocity, 0.0f});
      Frames(1);
    }
    EXPECT_NEAR(cam->currentGlidingPositionSmoothing, cam->glidingPositionSmoothing * c.factor, 0.05f)
        << c.verticalVelocity;
  }
}

TEST_F(CameraControllerTest, AfterTheFinishTheRigHoldsThePostGameViewWithoutRoll) {
  Release();
  player->currentSteeringVelocity = 2.0f;
  Drive(20.0f, 120);
  const float tiltBefore = cam->currentTilt();
  cam->playerFinished = true;
  GameState::SetGameState(TheGame(), EGameState::EndGame);
  EXPECT_EQ(cam->activeCameraOffset(), cam->postGameOffset);
  cart->rigidbody->SetPosition({0.0f, 0.5f, 300.0f});
  Frames(400);
  const rk::Vec3 expected = cart->rigidbody->position() + cart->cartVisuals->transform().TransformDirection(cam->postGameOffset);
  EXPECT_LT(rk::Distance(rig().position(), expected), 0.05f);
  EXPECT_NEAR(rk::DeltaAngle(0.0f, rig().eulerAngles().z), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(cam->currentTilt(), tiltBefore);
}

TEST_F(CameraControllerTest, DeathFreezesPositionRotationAndLensUntilTheRevive) {
  Release();
  Drive(20.0f, 120);
  rk::ParticleSystem& lines = *lens->GetComponentInChildren<rk::ParticleSystem>();
  cam->SetPlayerDead(true);
  EXPECT_FALSE(lines.isPlaying());
  const rk::Vec3 position = rig().position();
  const rk::Quat rotation = rig().rotation();
  const float fov = lensCamera().fieldOfView;
  cam->SpeedFOV(true);  // a boost starting or ending while dead changes nothing on screen
  Drive(20.0f, 120);
  EXPECT_EQ(rig().position(), position);
  EXPECT_EQ(rig().rotation(), rotation);
  EXPECT_EQ(lensCamera().fieldOfView, fov);
  cam->SetPlayerDead(false);
  EXPECT_TRUE(lines.isPlaying());
  EXPECT_EQ(cam->activeCameraOffset(), rk::Vec3(0.0f));
  Drive(20.0f, 240);
  EXPECT_NEAR(lensCamera().fieldOfView, static_cast<float>(cam->speedFOV), 0.05f);
  EXPECT_NEAR(rig().position().z, distance_ - 20.0f / cam->positionSmoothing, 0.5f);
}

TEST_F(CameraControllerTest, ABopWidensTheLensAndHandsItBackToItsTarget) {
  Release();
  Frames(60);
  ASSERT_NEAR(lensCamera().fieldOfView, static_cast<float>(cam->defaultFOV), 0.01f);
  // Run on another component, as the coins and knocked-out opponents do.
  player->StartRoutine(cam->CameraBop());
  float widest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    widest = std::max(widest, lensCamera().fieldOfView);
  }
  EXPECT_GT(widest, static_cast<float>(cam->defaultFOV) + 2.0f);
  EXPECT_NEAR(lensCamera().fieldOfView, static_cast<float>(cam->defaultFOV), 0.01f);
  // A boost beginning mid-bop: once the bop ends the lens eases on to the boosted target.
  player->StartRoutine(cam->CameraBop());
  Frames(3);
  cam->SpeedFOV(true);
  Frames(240);
  EXPECT_NEAR(lensCamera().fieldOfView, static_cast<float>(cam->speedFOV), 0.05f);
  // A bop whose camera goes away mid-way ends quietly.
  player->StartRoutine(cam->CameraBop());
  engine.Destroy(*lens);
  Frames(30);
}

TEST_F(CameraControllerTest, SpeedLinesEmitWithTheKartsSpeedOverItsReferenceSpeed) {
  Release();
  SpeedParticleController& speed = *lens->GetComponentInChildren<SpeedParticleController>();
  rk::ParticleSystem& lines = *lens->GetComponentInChildren<rk::ParticleSystem>();
  cart->rigidbody->SetKinematic(false);
  cart->initialAcceleration = 20.0f;
  struct Case {
    float speed;
    float reference;
  };
  for (const Case c : {Case{0.0f, 20.0f}, Case{20.0f, 20.0f}, Case{30.0f, 20.0f}, Case{0.0f, 0.0f}}) {
    cart->initialAcceleration = c.reference;
    cart->rigidbody->SetVelocity({0.0f, 0.0f, c.speed});
    Frames(1);
    const float ratio = c.reference > 0.0f ? c.speed / c.reference : 0.0f;
    const float expected = speed.RateOverVelocity.Evaluate(ratio) * speed.RateOverVelocityMultiplier;
    EXPECT_NEAR(speed.RateOverTime, expected, 0.5f) << c.speed << " / " << c.reference;
    EXPECT_FLOAT_EQ(lines.rateOverTime, speed.RateOverTime);
    EXPECT_TRUE(std::isfinite(lines.rateOverTime));
  }
  // Boosted karts stream lines; a kart at its reference speed only a few.
  EXPECT_GT(speed.RateOverVelocity.Evaluate(1.5f), 3.0f * speed.RateOverVelocity.Evaluate(1.0f));
}

}  // namespace
}  // namespace game::test
