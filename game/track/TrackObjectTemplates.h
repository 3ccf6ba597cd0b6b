#pragma once
// The track-object templates (jump pad, boost pad, obstacles, coin rows, item box, mixed groups,
// the flying coin), built from assets/objects.json, and the hand-over of them and of the
// population's settings to the scene's racing-utility controller.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/track/TrackObjectData.h"
#include "game/track/ObjectUtilityDatas.h"

namespace game {

class RacingUtilityController;

/// Every template of a catalogue and the records that name them.
struct TrackObjectSet {
  std::shared_ptr<const ObjectUtilityDatas> objectUtilityDatas;
  rk::Ref<rk::GameObject> jumpPad;
  rk::Ref<rk::GameObject> collectible;
  std::map<std::string, rk::Ref<rk::GameObject>> byName;  ///< every template, placed by a kind or not
  void Visit(rk::FieldVisitor& v) { v("jumpPad", jumpPad, "collectible", collectible, "byName", byName); }
};

/// The templates of the catalogue. They are built on the first call for a catalogue and kept
/// across scene loads; later races get the same ones.
[[nodiscard]] TrackObjectSet BuildTrackObjectTemplates(rk::Engine& engine, const TrackObjectCatalogue& catalogue);

/// Gives the controller the templates, the records and the population's settings. Call it
/// before the controller wakes (in the scene builder, right after the level set-up).
void SetUpTrackPopulation(rk::Engine& engine, RacingUtilityController& controller, const TrackObjectCatalogue& catalogue);

}  // namespace game
