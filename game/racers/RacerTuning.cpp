/*
 * Maps the racers' JSON onto RacerTuning. Load passes the file's root through Visit, which names
 * the nested records and their ranges, then fills the two engine loops from the sound table.
 */
#include "game/racers/RacerTuning.h"

#include "engine/core/Data.h"
#include "engine/core/FieldReader.h"
#include "game/audio/AudioManager.h"

namespace game {

void RacerTuning::Visit(rk::FieldVisitor& v) {
  v.Record("body", body);
  v.Record("player", player);
  v.Record("opponent", opponent);
  // This adapter gives the engine's settings type named, range-checked fields; it holds a
  // reference so that values read land in virtualFinger itself.
  struct Finger {
    rk::VirtualFingerSettings& f;
    void Visit(rk::FieldVisitor& e) {
      e.Field("speed", f.speed, {0.0f, 100.0f});
      e.Field("deadZone", f.deadZone, {0.0f, 0.99f});
    }
  } finger{virtualFinger};
  v.Record("virtualFinger", finger);
  v.Record("looks", looks);
  // The effects are flat members of RacerTuning but nested under "effects" in the file; this
  // adapter bridges the two layouts.
  struct Effects {
    RacerTuning& r;
    void Visit(rk::FieldVisitor& e) {
      e.Record("speedTrails", r.speedTrails);
      e.Record("speedUp", r.speedUp);
      e.Record("speedBoost", r.speedBoost);
      e.Record("smoke", r.smoke);
      e.Record("fever", r.fever);
      e.Record("upgrade", r.upgrade);
      e.Record("waterSplash", r.waterSplash);
      e.Record("debris", r.debris);
      e.Record("confetti", r.confetti);
      e.Record("killBounce", r.killBounce);
      e.Record("killBounceFlash", r.killBounceFlash);
      e.Record("bump", r.bump);
      e.Record("wreck", r.wreck);
      e.Field("confettiColors", r.confettiColors, {1.0f, 8.0f});
    }
  } effects{*this};
  v.Record("effects", effects);
}

RacerTuning RacerTuning::Load(const std::filesystem::path& file, const SoundTable& sounds) {
  RacerTuning r;
  const rk::DataFile data = rk::DataFile::Load(file);
  rk::ReadFields(data.root(), r);
  r.engineLoop = sounds.Loop("Engine_Loop");
  r.thrusterLoop = sounds.Loop("Thruster_Loop");
  return r;
}

}  // namespace game
