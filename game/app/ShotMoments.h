#pragma once
// The moments a screenshot run can wait for (--shot-at NAME): each is a test of the race scene,
// looked at after every frame, and the first frame where it holds (plus --shot-after frames) is
// the picture. With --seed an offscreen run advances 1/60 s a frame, so the same flags give the
// same picture on every run. Add a moment by adding a row to the table in ShotMoments.cpp.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AppOptions.h"

namespace game {

/// The names of every moment, in the table's order.
[[nodiscard]] std::vector<std::string> ShotMomentNames();
[[nodiscard]] bool IsShotMoment(std::string_view name);
/// After each frame: whether to draw the next frames and when to capture. The picture is `after`
/// frames past the moment (at least one); only the last second before it is drawn, so a run to
/// the end of a race takes seconds. Moments that need a screen opened (settings, the consent
/// screen) open it themselves.
[[nodiscard]] std::function<rk::AppOptions::Shot()> ShotTrigger(rk::Engine& engine, const std::string& name, long long after);

}  // namespace game
