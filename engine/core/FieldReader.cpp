/*
 * Fills a described record from parsed data by answering the hooks its Visit calls. A stack of
 * levels holds the node being read and the keys named there so far; nested records and list items
 * push a level and pop it when left, while a second stack keeps the items of the open lists.
 * Fields are looked up in the innermost level, so enter and leave calls must pair. Leftover keys
 * are refused as a level closes, and for the top one in a final step after the visit.
 */
#include "engine/core/FieldReader.h"

#include <algorithm>
#include <type_traits>

namespace rk {

namespace {

// std::to_string writes six decimals, so 64 arrives as "64.000000", loses its zeros and then the
// bare point, and reads "64". The test for a point keeps a text without one from losing zeros that
// count.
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

// Call it after the visit: the top level is never left through LeaveRecord, so its keys would
// otherwise go unchecked.
void FieldReader::Finish() { RefuseUnknown(levels_.front()); }

void FieldReader::RefuseUnknown(const Level& level) {
  for (const std::string& key : level.node.Keys()) {
    if (std::find(level.known.begin(), level.known.end(), key) != level.known.end()) continue;
    std::string names;
    for (const std::string& k : level.known) names += (names.empty() ? "" : ", ") + k;
    level.node.Reject("one of the known fields (" + names + "), not an unknown key", key);
  }
}

bool FieldReader::Present(const FieldInfo& info) {
  Level& here = levels_.back();
  here.known.emplace_back(info.name);
  return !info.optional || here.node.Has(info.name);
}

// The data, not the record, decides whether to descend. An absent optional child answers false and
// pushes nothing, which fits the visitor: it then skips LeaveRecord.
bool FieldReader::EnterRecord(const FieldInfo& info, bool /*present*/) {
  if (!Present(info)) return false;
  const DataNode& here = levels_.back().node;
  DataNode child = here.Child(info.name);
  if (!child.IsObject()) here.Fail("an object", info.name);
  levels_.push_back({std::move(child), {}});
  return true;
}

void FieldReader::LeaveRecord(const char* /*name*/) {
  RefuseUnknown(levels_.back());
  levels_.pop_back();
}

// The answer becomes the vector's new size. On -1 nothing is pushed, because Items then returns
// before LeaveList could pop it. With {1, 64} the least is 1 and 65 entries are rejected; a most
// of 0 skips the upper check.
long FieldReader::EnterList(const FieldInfo& info, std::size_t /*size*/) {
  if (!Present(info)) return -1;
  const DataNode& here = levels_.back().node;
  const auto least = static_cast<std::size_t>(info.range.min);
  std::vector<DataNode> items = here.Array(info.name, least);
  if (info.range.max > 0.0f && items.size() > static_cast<std::size_t>(info.range.max))
    here.Reject("at most " + Number(info.range.max) + " entries, found " + std::to_string(items.size()), info.name);
  const long count = static_cast<long>(items.size());
  lists_.push_back(std::move(items));
  return count;
}

void FieldReader::EnterItem(std::size_t index) {
  const DataNode& item = lists_.back()[index];
  if (!item.IsObject()) item.Fail("an object");
  levels_.push_back({item, {}});
}

// An item is a level just like a nested record, so its unknown keys are refused here too.
void FieldReader::LeaveItem() { LeaveRecord(""); }

void FieldReader::LeaveList(const char* /*name*/) { lists_.pop_back(); }

void FieldReader::OnChoice(const FieldInfo& info, int& index, std::span<const char* const> names) {
  if (!Present(info)) return;
  const DataNode& n = levels_.back().node;
  const std::string s = n.String(info.name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (s == names[i]) {
      index = static_cast<int>(i);
      return;
    }
  std::string expected = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) expected += (i ? ", " : "") + std::string(names[i]);
  n.Fail(expected, info.name);
}

void FieldReader::OnCustom(const FieldInfo& info, const std::function<void(const DataNode&)>& read) {
  if (Present(info)) read(levels_.back().node.Child(info.name));
}

// The caller has already worked out the condition, so in Visit a rule must come after the fields
// it compares.
void FieldReader::OnRule(bool holds, const char* field, const char* expected) {
  if (!holds) levels_.back().node.Fail(expected, field);
}

void FieldReader::OnValue(const FieldInfo& info, FieldValue value) {
  // State returns before its key is noted, so a file that authors it is refused for an unknown key
  // unless another field goes by that name.
  if (info.kind == FieldKind::State || std::holds_alternative<ObjectId*>(value)) return;
  if (!Present(info)) return;
  const DataNode& n = levels_.back().node;
  const std::string key = info.name;
  const FieldRange r = info.range;
  // A list of values: its count checked, then each element read by `one`.
  auto list = [&](auto& out, const char* noun, auto one) {
    const std::vector<DataNode> items = n.Array(key);
    const auto lo = static_cast<std::size_t>(r.min);
    const std::size_t hi = r.max > 0.0f ? static_cast<std::size_t>(r.max) : items.size();
    if (items.size() < lo || items.size() > hi) {
      // The message follows the range: {1} reads "1 or more", {2, 2} just "2" and {1, 4} "1 to 4".
      const std::string most = r.max <= 0.0f ? " or more" : hi == lo ? "" : " to " + std::to_string(hi);
      n.Fail("a list of " + std::to_string(lo) + most + " " + noun, key);
    }
    out.clear();
    for (const DataNode& item : items) out.push_back(one(item));
  };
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
            // Testing for "not inside" also refuses NaN, for which both comparisons are false.
            for (const Keyframe& k : c.keys())
              if (!(k.value >= r.min && k.value <= r.max)) n.Fail("curve values " + Between(r), key);
          }
          *out = std::move(c);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // The length is counted in bytes, so a UTF-8 character outside ASCII uses up more than
          // one.
          std::string s = n.String(key);
          if (r.bounded() && (s.size() < static_cast<std::size_t>(r.min) || s.size() > static_cast<std::size_t>(r.max)))
            n.Fail("a text of " + Number(r.min) + " to " + Number(r.max) + " characters", key);
          *out = std::move(s);
        } else if constexpr (std::is_same_v<T, std::vector<Vec4>>) {
          list(*out, "colours", [](const DataNode& c) { return c.AsColor(); });
        } else if constexpr (std::is_same_v<T, std::vector<Vec3>>) {
          list(*out, "positions", [](const DataNode& p) { return p.AsVec3(); });
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          list(*out, "names", [](const DataNode& s) { return s.AsString(); });
        }
      },
      value);
}

}  // namespace rk
