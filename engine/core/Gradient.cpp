/*
 * Evaluates a colour gradient from two independent key lists, so colour and alpha may have
 * different numbers of keys at different times. The constructors leave each list non-empty and
 * sorted by time, and Sample relies on both. TwoColor and FromData only build lists and pass them
 * through the main constructor; Evaluate clamps the time and samples each list separately.
 */
#include "engine/core/Gradient.h"

#include <algorithm>

#include "engine/core/Data.h"

namespace rk {

Gradient::Gradient() {
  colors_.push_back(ColorKey{Vec3(1.0f), 0.0f});
  alphas_.push_back(AlphaKey{1.0f, 0.0f});
}

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode)
    : colors_(std::move(colors)), alphas_(std::move(alphas)), mode_(mode) {
  if (colors_.empty()) colors_.push_back(ColorKey{Vec3(1.0f), 0.0f});
  if (alphas_.empty()) alphas_.push_back(AlphaKey{1.0f, 0.0f});
  // The sort is stable, so keys with equal times keep the order given. Two colours A and B both at
  // 0.5 make a hard edge: 0.5 itself still gives A, and anything just above it starts from B.
  std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Gradient Gradient::TwoColor(const Color& from, const Color& to) {
  std::vector<ColorKey> colors;
  colors.push_back(ColorKey{Vec3(from), 0.0f});
  colors.push_back(ColorKey{Vec3(to), 1.0f});
  std::vector<AlphaKey> alphas;
  alphas.push_back(AlphaKey{from.a, 0.0f});
  alphas.push_back(AlphaKey{to.a, 1.0f});
  return Gradient(std::move(colors), std::move(alphas));
}

namespace {
// Needs at least one key and ascending times. Before the first key and after the last one the end
// value is held; in between, the first key at or after t closes the segment.
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, Gradient::Mode mode, Get get) {
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      // Fixed mode takes the later key of the segment: with keys at 0, 0.5 and 1, t = 0.3 gives
      // the key at 0.5.
      if (mode == Gradient::Mode::Fixed) return get(keys[i]);
      const float span = keys[i].time - keys[i - 1].time;
      // Position within the segment: between keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
      const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
    }
  }
  return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
  t = Clamp01(t);
  const Vec3 c = Sample<ColorKey, Vec3>(colors_, t, mode_, [](const ColorKey& k) { return k.color; });
  const float a = Sample<AlphaKey, float>(alphas_, t, mode_, [](const AlphaKey& k) { return k.alpha; });
  return {c, a};
}

// Keys may be listed in any order, since the constructor sorts them.
Gradient Gradient::FromData(const DataNode& node) {
  std::vector<ColorKey> colors;
  for (const DataNode& k : node.Array("colors", 1)) {
    const auto parts = k.Array("", 2);
    if (parts.size() != 2) k.Fail("[time, colour]");
    const float time = parts[0].AsFloat();
    if (time < 0.0f || time > 1.0f) parts[0].Fail("a time in 0..1");
    colors.push_back({Vec3(parts[1].AsColor()), time});
  }
  std::vector<AlphaKey> alphas;
  // Without this entry the list stays empty and the constructor supplies one opaque key.
  if (node.Has("alphas")) {
    for (const DataNode& k : node.Array("alphas", 1)) {
      const auto parts = k.Array("", 2);
      if (parts.size() != 2) k.Fail("[time, alpha]");
      const float time = parts[0].AsFloat(), alpha = parts[1].AsFloat();
      if (time < 0.0f || time > 1.0f) parts[0].Fail("a time in 0..1");
      if (alpha < 0.0f || alpha > 1.0f) parts[1].Fail("an alpha in 0..1");
      alphas.push_back({alpha, time});
    }
  }
  Mode mode = Mode::Blend;
  if (node.Has("mode")) {
    const std::string m = node.String("mode");
    if (m == "fixed") mode = Mode::Fixed;
    else if (m != "blend") node.Child("mode").Fail("\"blend\" or \"fixed\"");
  }
  return Gradient(std::move(colors), std::move(alphas), mode);
}

}  // namespace rk
