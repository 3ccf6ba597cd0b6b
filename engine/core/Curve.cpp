/*
 * Turns keys of time and value into a continuous function of time, and builds such curves from
 * JSON. Construction and AddKey both end in Sort, and Evaluate depends on that order for its end
 * keys and its binary search. FromData checks the JSON first and then fills in slopes for keys
 * that gave none, so Evaluate need not know which slopes were derived.
 */
#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Data.h"
#include "engine/math/Math.h"

namespace rk {

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::Constant(float value) { return Curve({{0.0f, value, 0.0f, 0.0f}}); }

void Curve::Sort() {
  // Equal times keep their insertion order. Evaluate then approaches the first such key and
  // continues from the last one, which is how a jump in value at one instant can be written.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(const Keyframe& k) {
  keys_.push_back(k);
  Sort();
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1) return keys_.front().value;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  const float span = end - start;
  auto wrap = [&](WrapMode mode) {
    switch (mode) {
      case WrapMode::Clamp: t = Clamp(t, start, end); break;
      case WrapMode::Loop: t = start + Repeat(t - start, span); break;
      case WrapMode::PingPong: t = start + PingPong(t - start, span); break;
    }
  };
  // A time exactly on start or end is not wrapped, so a looping curve still returns its last key's
  // value at t == end.
  if (t < start) wrap(preWrap);
  else if (t > end) wrap(postWrap);

  // Binary search for the segment holding t.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  if (it == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  const float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  // Tangents are infinite for stepped keys.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Weights of the Hermite form. At s = 0 only h00 is non-zero and at s = 1 only h01 is, so the
  // curve meets both keys; at s = 0.5 the four are 0.5, 0.125, 0.5 and -0.125. Tangents are slopes
  // per unit of time while s runs from 0 to 1, hence the dt factors below.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {
WrapMode ParseWrap(const DataNode& node, const std::string& key) {
  if (!node.Has(key)) return WrapMode::Clamp;
  const std::string s = node.String(key);
  if (s == "clamp") return WrapMode::Clamp;
  if (s == "loop") return WrapMode::Loop;
  if (s == "pingpong") return WrapMode::PingPong;
  node.Child(key).Fail("\"clamp\", \"loop\" or \"pingpong\"");
}
}  // namespace

Curve Curve::FromData(const DataNode& node) {
  if (node.json().is_number()) return Constant(node.AsFloat());
  if (!node.IsObject()) node.Fail("a curve: a number or {\"keys\": [[time, value, in, out], ...]}");
  std::vector<Keyframe> keys;
  std::vector<bool> hasTangents;
  for (const DataNode& k : node.Array("keys", 1)) {
    Keyframe kf;
    bool tangents = false;
    if (k.IsArray()) {
      const auto& j = k.json();
      if ((j.size() != 2 && j.size() != 4)) k.Fail("[time, value] or [time, value, inTangent, outTangent]");
      for (const auto& e : j)
        if (!e.is_number()) k.Fail("[time, value] or [time, value, inTangent, outTangent]");
      const std::vector<DataNode> parts = k.Array();
      kf.time = parts[0].AsFloat();
      kf.value = parts[1].AsFloat();
      if (parts.size() == 4) {
        kf.inTangent = parts[2].AsFloat();
        kf.outTangent = parts[3].AsFloat();
        tangents = true;
      }
    } else {
      kf.time = k.Float("time");
      kf.value = k.Float("value");
      // Giving just one slope makes the key explicit: the other becomes 0 rather than a smoothed
      // value.
      if (k.Has("in") || k.Has("out")) {
        kf.inTangent = k.FloatOr("in", 0.0f);
        kf.outTangent = k.FloatOr("out", 0.0f);
        tangents = true;
      }
    }
    keys.push_back(kf);
    hasTangents.push_back(tangents);
  }
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i].time < keys[i - 1].time) node.Child("keys").Fail("keys in increasing time order");
  // Smooth slopes for keys given without tangents.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (hasTangents[i]) continue;
    // An end key stands in for its missing neighbour, which gives a one-sided slope. Keys (0, 0),
    // (1, 2), (4, 6) get slopes 2, 1.5 and 4/3. Only times and values are read here, so slopes
    // written earlier in the loop do not affect later ones.
    const Keyframe& prev = keys[i == 0 ? 0 : i - 1];
    const Keyframe& next = keys[i + 1 < keys.size() ? i + 1 : i];
    const float dt = next.time - prev.time;
    const float slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
    keys[i].inTangent = keys[i].outTangent = slope;
  }
  Curve c(std::move(keys));
  c.preWrap = ParseWrap(node, "preWrap");
  c.postWrap = ParseWrap(node, "postWrap");
  return c;
}

}  // namespace rk
