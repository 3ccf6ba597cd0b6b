#pragma once
// The authored values of the player's and the opponents' karts, from assets/racers.json: the kart
// body they share, the final jump, each controller's driving, and how the steering keys and the
// stick move the virtual finger.
#include <filesystem>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/FieldVisitor.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "game/audio/Sound.h"
#include "game/core/ParticleLook.h"
#include "game/racers/Cart.h"
#include "game/racers/CartController.h"
#include "game/racers/control/OpponentCartController.h"
#include "game/racers/control/PlayerCartController.h"

namespace game {

struct SoundTable;

/// The kart body and the final jump, the same for every kart ("body").
struct KartBodyValues {
  CartBodyValues cart;    ///< held by every kart's Cart
  FinishJumpTuning jump;  ///< held by every kart controller
  void Visit(rk::FieldVisitor& v) {
    cart.Visit(v);
    jump.Visit(v);
  }
};

/// The player's kart ("player"): its speed, held by its Cart, and its controller's values.
struct PlayerValues {
  float acceleration = 20.0f;
  PlayerDrivingValues driving;
  void Visit(rk::FieldVisitor& v) {
    v.Field("acceleration", acceleration, {0.01f, 1000.0f});
    driving.Visit(v);
  }
};

/// The opponents' karts ("opponent"): the proximity box on the template, and their controllers'
/// values.
struct OpponentValues {
  rk::Vec3 proximitySize{1.0f};  ///< the box around the kart in which the player counts as near
  OpponentDrivingValues driving;
  void Visit(rk::FieldVisitor& v) {
    v.Field("proximitySize", proximitySize, {0.001f, 1000.0f});
    driving.Visit(v);
  }
};

/// The karts' plain shapes and colours, before the kart looks dress them.
struct KartShapeValues {
  rk::Vec4 wheelColor{1.0f};
  rk::Vec4 gliderColor{1.0f};
  rk::Vec3 chassisSize{1.0f};
  float wheelRadius = 0.0f;
  float wheelWidth = 0.0f;
  float tagHeight = 0.0f;  ///< where the name tag hangs above the kart
  float gliderSpan = 0.0f;
  void Visit(rk::FieldVisitor& v) {
    v.Field("wheelColor", wheelColor);
    v.Field("gliderColor", gliderColor);
    v.Field("chassisSize", chassisSize, {0.001f, 100.0f});
    v.Field("wheelRadius", wheelRadius, {0.01f, 10.0f});
    v.Field("wheelWidth", wheelWidth, {0.01f, 10.0f});
    v.Field("tagHeight", tagHeight, {0.0f, 100.0f});
    v.Field("gliderSpan", gliderSpan, {0.01f, 100.0f});
  }
};

struct RacerTuning {
  KartBodyValues body;
  PlayerValues player;
  OpponentValues opponent;
  rk::VirtualFingerSettings virtualFinger;
  KartShapeValues looks;
  ParticleLook speedTrails, speedUp, speedBoost, smoke, fever, upgrade, waterSplash, debris, confetti, killBounce;
  std::vector<rk::Vec4> confettiColors;  ///< the paper colours, each thrown with its share of the burst
  ParticleLook killBounceFlash;          ///< the bright pop at the centre of the ram's hit
  ParticleLook bump;                     ///< the puff of a ram that knocks nobody out
  ParticleLook wreck;                    ///< the smoke burst of a lost race
  Sound engineLoop;    ///< the player's engine, from the sound table's loops
  Sound thrusterLoop;  ///< the player's fever-mode thrusters

  /// Everything but the loops, as racers.json lays it out.
  void Visit(rk::FieldVisitor& v);

  /// Reads `file` and takes the two loops of the sound table; throws rk::DataError naming file
  /// and field.
  [[nodiscard]] static RacerTuning Load(const std::filesystem::path& file, const SoundTable& sounds);
};

}  // namespace game
