#include "engine/core/FieldReader.h"

#include <algorithm>
#include <type_traits>

namespace rk {

namespace {

std::string Number(float v) {
  std::string s = std::to_string(v);
  // "0.500000" reads as "0.5"
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string Between(FieldRange r) { return "between " + Number(r.min) + " and " + Number(r.max); }

}  // namespace

FieldReader::FieldReader(const DataNode& node) {
  if (!node.IsObject()) node.Fail("an object");
  levels_.push_back({node, {}});
}

void FieldReader::Finish() { RefuseUnknown(levels_.front()); }

void FieldReader::RefuseUnknown(const Level& level) {
  for (const std::string& key : level.node.Keys()) {
    if (std::find(level.known.begin(), level.known.end(), key) != level.known.end()) continue;
    std::string names;
    for (const std::string& k : level.known) names += (names.empty() ? "" : ", ") + k;
    level.node.Reject("one of the known fields (" + names + "), not an unknown key", key);
  }
}

bool FieldReader::EnterRecord(const char* name) {
  Level& here = levels_.back();
  here.known.emplace_back(name);
  DataNode child = here.node.Child(name);
  if (!child.IsObject()) here.node.Fail("an object", name);
  levels_.push_back({std::move(child), {}});
  return true;
}

void FieldReader::LeaveRecord(const char* /*name*/) {
  RefuseUnknown(levels_.back());
  levels_.pop_back();
}

void FieldReader::OnRule(bool holds, const char* field, const char* expected) {
  if (!holds) levels_.back().node.Fail(expected, field);
}

void FieldReader::OnValue(const FieldInfo& info, FieldValue value) {
  if (info.kind == FieldKind::State) return;
  Level& here = levels_.back();
  const DataNode& n = here.node;
  const std::string key = info.name;
  here.known.push_back(key);
  if (info.optional && !n.Has(key)) return;
  const FieldRange r = info.range;
  std::visit(
      [&](auto* out) {
        using T = std::remove_pointer_t<decltype(out)>;
        if constexpr (std::is_same_v<T, float>) {
          *out = r.bounded() ? n.Float(key, r.min, r.max) : n.Float(key);
        } else if constexpr (std::is_same_v<T, int>) {
          *out = r.bounded() ? n.Int(key, static_cast<int>(r.min), static_cast<int>(r.max)) : n.Int(key);
        } else if constexpr (std::is_same_v<T, bool>) {
          *out = n.Bool(key);
        } else if constexpr (std::is_same_v<T, Vec2>) {
          if (info.kind == FieldKind::Span) {
            *out = r.bounded() ? n.RangeField(key, r.min, r.max) : n.RangeField(key);
          } else {
            *out = r.bounded() ? n.Vec2Field(key, r.min, r.max) : n.Vec2Field(key);
          }
        } else if constexpr (std::is_same_v<T, Vec3>) {
          *out = r.bounded() ? n.Vec3Field(key, r.min, r.max) : n.Vec3Field(key);
        } else if constexpr (std::is_same_v<T, Vec4>) {
          *out = n.Color(key);
        } else if constexpr (std::is_same_v<T, Curve>) {
          Curve c = Curve::FromData(n.Child(key));
          if (r.bounded()) {
            if (c.keys().empty()) n.Fail("a curve with at least one key", key);
            for (const Keyframe& k : c.keys())
              if (!(k.value >= r.min && k.value <= r.max)) n.Fail("curve values " + Between(r), key);
          }
          *out = std::move(c);
        } else if constexpr (std::is_same_v<T, std::string>) {
          *out = n.String(key);
        } else {
          static_assert(std::is_same_v<T, std::vector<Vec4>>);
          const std::vector<DataNode> items = n.Array(key);
          const std::size_t lo = r.bounded() ? static_cast<std::size_t>(r.min) : 0;
          const std::size_t hi = r.bounded() ? static_cast<std::size_t>(r.max) : items.size();
          if (items.size() < lo || items.size() > hi)
            n.Fail("a list of " + std::to_string(lo) + " to " + std::to_string(hi) + " colours", key);
          out->clear();
          for (const DataNode& c : items) out->push_back(c.AsColor());
        }
      },
      value);
}

}  // namespace rk
