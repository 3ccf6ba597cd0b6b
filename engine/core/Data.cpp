/*
 * Parses JSON files and hands out their fields through typed readers, which throw a DataError
 * naming the file, the field path and what was expected. DataFile::Parse checks the nesting depth,
 * builds the tree and creates one record of reads. Each DataNode points into that tree and marks
 * the fields it looks up, so RefuseUnread has to run after loading is done: it refuses keys that
 * were never looked up. Asset paths are judged first as text, then by following links, before they
 * are joined to their folder.
 */
#include "engine/core/Data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

namespace rk {

using nlohmann::json;

// Returns a reference to one path shared by the whole process, so assigning through it moves the
// folder for later callers. RAMKART_ASSET_DIR sets the starting value at build time; without it
// the path is relative to the working directory.
std::filesystem::path& AssetDir() {
#ifdef RAMKART_ASSET_DIR
  static std::filesystem::path dir = RAMKART_ASSET_DIR;
#else
  static std::filesystem::path dir = "assets";
#endif
  return dir;
}

namespace {
const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    // nlohmann::json keeps parsed non-negative integers as unsigned and negative ones as signed;
    // messages call both an integer.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}
constexpr const char* kFiniteNumber = "a finite number (within float range)";

// A JSON number as a float, or nothing when it is not finite or does not fit a float.
std::optional<float> FiniteFloat(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The test is made on the double because converting a value outside float range is undefined.
  // 1e39 is a finite double but exceeds the largest float, about 3.4e38, so it gives nothing.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

std::string NumberText(double v) {
  // A stream prints up to six significant digits without trailing zeros, so a bound of 0.1f reads
  // "0.1" and not "0.100000" as std::to_string would give.
  std::ostringstream os;
  os << v;
  return os.str();
}

// The value as the file spells it, shortened, for messages.
std::string Shown(const json& v) {
  // Non-ASCII characters are escaped, so the cut below cannot split a multi-byte character, and
  // invalid UTF-8 is replaced where the default handler would throw in the middle of building an
  // error message.
  std::string s = v.dump(-1, ' ', true, json::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
// A colour as [r, g, b], [r, g, b, a] (0..1) or "#rrggbb[aa]"; nothing when it is not one.
std::optional<Vec4> ColorOf(const json& v) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    Vec4 c{1.0f};
    // Digit pair k starts at character 2k + 1. For "#ff8000" k runs 0, 1, 2: "ff" is 255 and gives
    // 1, "80" is 8 × 16 + 0 = 128 and gives about 0.502, "00" gives 0. The fourth component is
    // written only when there are nine characters.
    for (std::size_t k = 0; k * 2 + 1 < s.size(); ++k) {
      unsigned byte = 0;
      for (std::size_t i = k * 2 + 1; i < k * 2 + 3; ++i) {
        const char ch = s[i];
        byte *= 16;
        if (ch >= '0' && ch <= '9') byte += static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') byte += static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') byte += static_cast<unsigned>(ch - 'A' + 10);
        else return std::nullopt;
      }
      c[static_cast<int>(k)] = static_cast<float>(byte) / 255.0f;
    }
    return c;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
  Vec4 c{1.0f};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::optional<float> e = FiniteFloat(v[i]);
    // List parts must already be in 0..1; [255, 0, 0] is refused, not scaled.
    if (!e || *e < 0.0f || *e > 1.0f) return std::nullopt;
    c[static_cast<int>(i)] = *e;
  }
  return c;
}

// Walks text that failed to parse, only to learn the field path where it failed.
class FailurePath : public nlohmann::json_sax<json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool key(string_t& k) override {
    // The key stays on its level after its value ends, so a fault between two fields is reported
    // at the last key seen.
    if (!levels_.empty()) levels_.back().key = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception&) override {
    token_ = token;
    // Returning false stops the walk, leaving levels_ as they stood at the fault for Path to read.
    return false;
  }

  // Joins the open levels from the outside in. For {"karts": [{}, {"mass": ?}]} the levels hold
  // key "karts", index 1 and key "mass", giving "karts[1].mass". An object that has not reached
  // its first key adds nothing.
  [[nodiscard]] std::string Path() const {
    std::string p;
    for (const Level& l : levels_) {
      if (l.array) {
        p += "[" + std::to_string(l.index) + "]";
      } else if (!l.key.empty()) {
        p += (p.empty() ? "" : ".") + l.key;
      }
    }
    return p;
  }
  [[nodiscard]] const std::string& token() const { return token_; }

 private:
  struct Level {
    bool array = false;
    std::size_t index = 0;
    std::string key;
  };
  bool Value() {
    // The index counts the finished values of a list, which makes it the position of the value now
    // being read.
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return true;
  }
  bool Open(bool array) {
    levels_.push_back(Level{array, 0, {}});
    return true;
  }
  bool Close() {
    levels_.pop_back();
    // A closed list or object is itself one value of the level around it, so that level's index
    // moves on after the pop.
    return Value();
  }
  std::vector<Level> levels_;
  std::string token_;
};
// Nesting costs memory at every level and no game file needs much of it; the text is checked
// before it is parsed so that a file of brackets cannot build millions of empty arrays.
constexpr int kMaxNesting = 64;
bool NestedTooDeep(const std::string& text) {
  // 1: opens, 2: closes, 3: a quote, 4: a backslash; the tight inner loop skips everything else.
  static constexpr auto kClass = [] {
    std::array<std::uint8_t, 256> c{};
    c['['] = c['{'] = 1;
    c[']'] = c['}'] = 2;
    c['"'] = 3;
    c['\\'] = 4;
    return c;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  int depth = 0;
  while (p < end) {
    while (p < end && kClass[*p] == 0) ++p;
    if (p == end) break;
    switch (kClass[*p++]) {
      case 1:
        // 64 open brackets pass and the 65th is refused.
        if (++depth > kMaxNesting) return true;
        break;
      case 2: --depth; break;
      // Brackets inside a string do not nest. A backslash steps over two characters, so an escaped
      // quote does not end the string early.
      case 3:  // skip the string
        while (p < end && *p != '"') p += *p == '\\' ? 2 : 1;
        ++p;
        break;
      default: break;
    }
  }
  return false;
}
}  // namespace

// Builds the path shown in messages: "karts[2]" with key "mass" gives "karts[2].mass", a key such
// as "[0]" is appended without a dot, and an empty key means this node itself.
std::string DataNode::ChildPath(const std::string& key) const {
  if (key.empty()) return path_;
  if (!key.empty() && key[0] == '[') return path_ + key;
  return path_.empty() ? key : path_ + "." + key;
}

// Always throws. Without a key the message describes this node's own value; with one it describes
// that field, and tells a missing field from one that is present but wrong.
void DataNode::Fail(const std::string& expected, const std::string& key) const {
  const std::string p = ChildPath(key);
  std::string found;
  // A plain value is shown as written; a list or record by its kind.
  auto describe = [](const nlohmann::json& v) {
    return v.is_primitive() && !v.is_null() ? Shown(v) : std::string(TypeName(v));
  };
  if (key.empty()) {
    found = ", found " + describe(*value_);
  } else if (value_->is_object() && value_->contains(key)) {
    found = ", found " + describe((*value_)[key]);
  } else {
    found = " (field is missing)";
  }
  throw DataError(*file_ + ": " + (p.empty() ? "(top level)" : p) + ": expected " + expected + found);
}

// Throws like Fail but adds no description of what was found. It suits values of the right shape
// with bad contents, where the caller can put the offending numbers into the text itself.
void DataNode::Reject(const std::string& expected, const std::string& key) const {
  const std::string p = ChildPath(key);
  throw DataError(*file_ + ": " + (p.empty() ? "(top level)" : p) + ": expected " + expected);
}

void DataNode::NoteRead(const nlohmann::json* child) const {
  if (!reads_) return;
  // The object counts as entered even when the field was absent (child is null). Entering matters
  // because RefuseUnread checks the keys of entered objects only.
  reads_->entered.insert(value_);
  if (child) reads_->read.insert(child);
}

bool DataNode::Has(const std::string& key) const {
  if (!value_->is_object()) return false;
  auto it = value_->find(key);
  // Asking for a field already counts as reading it, so a key that is only tested with Has is not
  // refused later as unknown.
  NoteRead(it == value_->end() ? nullptr : &*it);
  return it != value_->end();
}

DataNode DataNode::Child(const std::string& key) const {
  if (!value_->is_object()) Fail("an object");
  auto it = value_->find(key);
  if (it == value_->end()) Fail("a value", key);
  NoteRead(&*it);
  // The child shares this node's file name and read record, so reads at any depth land in the one
  // record that RefuseUnread consults.
  return DataNode(file_, &*it, ChildPath(key), reads_);
}

std::optional<DataNode> DataNode::Optional(const std::string& key) const {
  if (!Has(key)) return std::nullopt;
  return Child(key);
}

std::vector<DataNode> DataNode::Array(const std::string& key, std::size_t minSize) const {
  // An empty key reads this node itself as the list, which is how lists inside lists are reached.
  const DataNode n = key.empty() ? *this : Child(key);
  if (!n.value_->is_array()) n.Fail(minSize ? "an array of at least " + std::to_string(minSize) + " elements" : "an array");
  if (n.value_->size() < minSize) n.Fail("an array of at least " + std::to_string(minSize) + " elements");
  std::vector<DataNode> out;
  out.reserve(n.value_->size());
  for (std::size_t i = 0; i < n.value_->size(); ++i) {
    std::string path;
    path.reserve(n.path_.size() + 8);
    path.append(n.path_).append("[").append(std::to_string(i)).append("]");
    out.emplace_back(file_, &(*n.value_)[i], std::move(path), reads_);
  }
  return out;
}

std::vector<std::string> DataNode::Keys() const {
  if (!value_->is_object()) Fail("an object");
  std::vector<std::string> keys;
  // nlohmann::json keeps an object's members sorted by key, so the names come back in that order
  // and not as the file lists them.
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    keys.push_back(it.key());
    NoteRead(&*it);  // a loader that lists the keys reads each one its own way
  }
  // Marks the object as entered even when it has no keys and the loop never ran.
  NoteRead(nullptr);
  return keys;
}

float DataNode::AsFloat() const {
  if (!value_->is_number()) Fail("a number");
  const std::optional<float> f = FiniteFloat(*value_);
  if (!f) throw DataError(*file_ + ": " + (path_.empty() ? "(top level)" : path_) + ": expected " + kFiniteNumber +
                          ", found " + Shown(*value_));
  return *f;
}
std::int64_t DataNode::AsInt64() const {
  // Only numbers written as integers pass: 2.0 is stored as floating point and is refused although
  // its value is whole.
  if (!value_->is_number_integer()) Fail("an integer");
  if (value_->is_number_unsigned()) {
    const std::uint64_t u = value_->get<std::uint64_t>();
    // Checked while still unsigned; 9223372036854775808, one above the signed maximum, would
    // otherwise turn negative in the cast.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw DataError(*file_ + ": " + path_ + ": expected an integer that fits 64 bits, found " + Shown(*value_));
    return static_cast<std::int64_t>(u);
  }
  return value_->get<std::int64_t>();
}
int DataNode::AsInt() const {
  const std::int64_t v = AsInt64();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw DataError(*file_ + ": " + path_ + ": expected an integer in " + std::to_string(std::numeric_limits<int>::min()) +
                    ".." + std::to_string(std::numeric_limits<int>::max()) + ", found " + std::to_string(v));
  return static_cast<int>(v);
}
std::string DataNode::AsString() const {
  if (!value_->is_string()) Fail("a string");
  return value_->get<std::string>();
}
Vec2 DataNode::AsVec2() const {
  // The size has to be settled first, since indexing a const JSON array past its end is undefined.
  if (!value_->is_array() || value_->size() != 2) Fail("[x, y]");
  const std::optional<float> x = FiniteFloat((*value_)[0]), y = FiniteFloat((*value_)[1]);
  if (!x || !y) Reject("[x, y] of finite numbers (within float range)");
  return {*x, *y};
}
Vec3 DataNode::AsVec3() const {
  if (!value_->is_array() || value_->size() != 3) Fail("[x, y, z]");
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    const std::optional<float> f = FiniteFloat((*value_)[static_cast<std::size_t>(i)]);
    if (!f) Reject("[x, y, z] of finite numbers (within float range)");
    out[i] = *f;
  }
  return out;
}
Vec4 DataNode::AsColor() const {
  const std::optional<Vec4> c = ColorOf(*value_);
  if (!c) Fail("a colour: [r, g, b], [r, g, b, a] (0..1) or \"#rrggbb[aa]\"");
  return *c;
}

// The typed fields read the value in place; a child node (and its path) is made only to report
// a fault, which keeps the common case free of string building.
const nlohmann::json& DataNode::Field(const std::string& key) const {
  if (!value_->is_object()) Fail("an object");
  auto it = value_->find(key);
  if (it == value_->end()) Fail("a value", key);
  NoteRead(&*it);
  return *it;
}

float DataNode::Float(const std::string& key) const {
  if (const std::optional<float> f = FiniteFloat(Field(key))) return *f;
  return Child(key).AsFloat();  // throws, naming the field
}
float DataNode::Float(const std::string& key, float min, float max) const {
  const float v = Float(key);
  if (v < min || v > max) {
    std::ostringstream os;
    os << "a number in " << min << ".." << max << ", found " << v;
    throw DataError(*file_ + ": " + ChildPath(key) + ": expected " + os.str());
  }
  return v;
}
// The fallback covers a missing field only. One that is present with the wrong type, null
// included, still throws; the other readers ending in Or behave the same way.
float DataNode::FloatOr(const std::string& key, float fallback) const { return Has(key) ? Float(key) : fallback; }
int DataNode::Int(const std::string& key) const {
  const nlohmann::json& v = Field(key);
  // This shortcut serves negative integers. Non-negative ones from a parsed file are stored as
  // unsigned and go through AsInt below, which checks their range before narrowing.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  }
  return Child(key).AsInt();
}
int DataNode::Int(const std::string& key, int min, int max) const {
  // Compared before narrowing, so 4294967297 is out of range rather than 1.
  const nlohmann::json& j = Field(key);
  const std::int64_t v = j.is_number_integer() && !j.is_number_unsigned() ? j.get<std::int64_t>() : Child(key).AsInt64();
  if (v < min || v > max)
    throw DataError(*file_ + ": " + ChildPath(key) + ": expected an integer in " + std::to_string(min) + ".." +
                    std::to_string(max) + ", found " + std::to_string(v));
  // v now lies between two ints, so the cast cannot change it.
  return static_cast<int>(v);
}
int DataNode::IntOr(const std::string& key, int fallback) const { return Has(key) ? Int(key) : fallback; }
bool DataNode::Bool(const std::string& key) const {
  const nlohmann::json& v = Field(key);
  // Nothing is converted: 0, 1 and "true" are all refused.
  if (!v.is_boolean()) Child(key).Fail("true or false");
  return v.get<bool>();
}
bool DataNode::BoolOr(const std::string& key, bool fallback) const { return Has(key) ? Bool(key) : fallback; }
std::string DataNode::String(const std::string& key) const {
  const nlohmann::json& v = Field(key);
  if (!v.is_string()) Child(key).Fail("a string");
  return v.get<std::string>();
}
std::string DataNode::StringOr(const std::string& key, const std::string& fallback) const {
  return Has(key) ? String(key) : fallback;
}
Vec2 DataNode::Vec2Field(const std::string& key) const {
  const nlohmann::json& v = Field(key);
  if (v.is_array() && v.size() == 2) {
    const std::optional<float> x = FiniteFloat(v[0]), y = FiniteFloat(v[1]);
    // Whatever does not return here fails the same tests in AsVec2, which then throws with the
    // field's path.
    if (x && y) return {*x, *y};
  }
  return Child(key).AsVec2();
}
Vec3 DataNode::Vec3Field(const std::string& key) const {
  const nlohmann::json& v = Field(key);
  if (v.is_array() && v.size() == 3) {
    const std::optional<float> x = FiniteFloat(v[0]), y = FiniteFloat(v[1]), z = FiniteFloat(v[2]);
    if (x && y && z) return {*x, *y, *z};
  }
  return Child(key).AsVec3();
}
Vec2 DataNode::Vec2Field(const std::string& key, float min, float max) const {
  const Vec2 v = Vec2Field(key);
  if (v.x < min || v.x > max || v.y < min || v.y > max)
    Child(key).Reject("[x, y] with each part in " + NumberText(min) + ".." + NumberText(max) + ", found [" +
                      NumberText(v.x) + ", " + NumberText(v.y) + "]");
  return v;
}
Vec2 DataNode::RangeField(const std::string& key, float min, float max) const {
  const Vec2 v = Vec2Field(key);
  // Both bounds are inclusive and equal ends are allowed: with limits 0..1, [0.3, 0.3] passes
  // while [0.5, 0.2] and [0.5, 1.5] are refused.
  if (!(v.x >= min && v.y <= max && v.x <= v.y))
    Fail("[low, high] with " + NumberText(min) + " <= low <= high <= " + NumberText(max), key);
  return v;
}
Vec2 DataNode::RangeField(const std::string& key) const {
  const Vec2 v = Vec2Field(key);
  if (!(v.x <= v.y)) Fail("[low, high] with low <= high", key);
  return v;
}
Vec2 DataNode::RangeOr(const std::string& key, const Vec2& fallback, float min, float max) const {
  return Has(key) ? RangeField(key, min, max) : fallback;
}
Vec3 DataNode::Vec3Field(const std::string& key, float min, float max) const {
  const Vec3 v = Vec3Field(key);
  for (int i = 0; i < 3; ++i)
    if (v[i] < min || v[i] > max)
      Child(key).Reject("[x, y, z] with each part in " + NumberText(min) + ".." + NumberText(max) + ", found [" +
                        NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + "]");
  return v;
}
Vec3 DataNode::Vec3Or(const std::string& key, const Vec3& fallback, float min, float max) const {
  return Has(key) ? Vec3Field(key, min, max) : fallback;
}

std::filesystem::path DataNode::AssetPath(const std::string& key, const std::filesystem::path& root) const {
  const DataNode n = Child(key);
  const std::string rel = n.AsString();
  // Only the form of the path and where it leads are judged; whether the file exists shows when it
  // is opened.
  const std::string problem = AssetPathProblem(root, rel);
  if (!problem.empty())
    throw DataError(*file_ + ": " + n.path_ + ": expected a plain relative path inside the assets folder, found " +
                    Shown(*n.value_) + " (" + problem + ")");
  return root / rel;
}
Vec3 DataNode::Vec3Or(const std::string& key, const Vec3& fallback) const { return Has(key) ? Vec3Field(key) : fallback; }
Vec4 DataNode::Color(const std::string& key) const {
  if (const std::optional<Vec4> c = ColorOf(Field(key))) return *c;
  return Child(key).AsColor();
}
Vec4 DataNode::ColorOr(const std::string& key, const Vec4& fallback) const { return Has(key) ? Color(key) : fallback; }

std::string AssetPathProblem(const std::string& relative) {
  if (relative.empty()) return "it is empty";
  if (relative.size() > 200) return "it is longer than 200 characters";
  for (const char c : relative) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it holds a control character";
    if (c == '\\' || c == ':') return "it holds a backslash or a colon";
  }
  // Joining an absolute path to a folder with the / operator would discard the folder.
  if (relative.front() == '/') return "it is absolute";
  std::size_t at = 0;
  // The loop includes the position just past the end so that a trailing slash is caught. For "a/"
  // the first part is "a" and at becomes 2, equal to the size; the second part is then empty and
  // refused. For "a" at also becomes 2, beyond the size of 1, and the loop ends.
  while (at <= relative.size()) {
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    const std::string_view part(relative.data() + at, end - at);
    if (part.empty()) return "it has an empty part";
    if (part == "." || part == "..") return "it has a \".\" or \"..\" part";
    at = end + 1;
  }
  return {};
}

std::string AssetPathProblem(const std::filesystem::path& root, const std::string& relative) {
  std::string problem = AssetPathProblem(relative);
  if (!problem.empty()) return problem;
  // A link inside the folder may still lead out of it. Most paths hold no link at all, which a
  // look at each part shows cheaply; only then are both sides resolved and compared.
  bool linked = false;
  // Grows by one part per turn: for "maps/a.json" it is root/maps, then root/maps/a.json. Links in
  // the root itself are not looked at.
  std::string partial = root.string();
  for (std::size_t at = 0; at < relative.size() && !linked;) {
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    partial.append("/").append(relative, at, end - at);
    struct stat st {};
    if (::lstat(partial.c_str(), &st) != 0) break;  // missing: reading it will say so
    linked = S_ISLNK(st.st_mode);
    at = end + 1;
  }
  if (!linked) return {};
  std::error_code ec;
  // The root is resolved as well, so a root reached through a link still matches the start of the
  // resolved target.
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return {};
  const std::filesystem::path target = std::filesystem::weakly_canonical(root / relative, ec);
  if (ec) return {};
  // Compares whole path parts, not characters, so /game/assets2 does not pass as lying inside
  // /game/assets. The target is inside when every part of the base was matched.
  const auto mismatch = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  if (mismatch.first != base.end()) return "it leads out of the folder";
  return {};
}

std::string ReadDataFile(const std::filesystem::path& file, std::uintmax_t maxBytes, const std::string& what) {
  auto fail = [&](const std::string& why) -> DataError {
    return DataError(file.string() + ": (file): expected " + what + " (" + why + ")");
  };
  // Non-blocking, so a FIFO cannot hold the start; the type is checked before anything is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int err = errno;
    throw fail(err == ENOENT ? "no such file" : std::string("cannot open it: ") + std::strerror(err));
  }
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor and not the path, so type and size belong to the file that will be
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) throw fail(std::string("cannot read it: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw fail("it is a folder");
  if (!S_ISREG(st.st_mode)) throw fail("it is not a regular file");
  // Checked before the buffer is allocated, so the limit also bounds the memory used.
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    throw fail("it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
               " allowed");
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so it repeats until the buffer is full. A file
  // that grows meanwhile is read only up to its first size.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(std::string("read failed: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank while being read ends early; this cuts off the unused zero bytes.
  bytes.resize(got);
  return bytes;
}

DataFile DataFile::Load(const std::filesystem::path& file) {
  return Parse(ReadDataFile(file, kMaxJsonFileBytes, "a readable JSON file"), file.string());
}

namespace {
void RefuseUnreadIn(const json& v, const std::string& path, const DataReads& reads, const std::string& file) {
  if (v.is_object()) {
    // Objects are recognised by address in the parsed tree. One that was never entered is passed
    // over with everything below it, since no reader has shown which keys it knows.
    const bool entered = reads.entered.contains(&v);
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string at = path.empty() ? it.key() : path + "." + it.key();
      if (entered && !reads.read.contains(&*it))
        throw DataError(file + ": " + at + ": expected only the fields this file has, not an unknown key");
      if (entered) RefuseUnreadIn(*it, at, reads, file);
    }
  } else if (v.is_array()) {
    // Lists have no keys to refuse, but the objects in them are checked one by one.
    for (std::size_t i = 0; i < v.size(); ++i) RefuseUnreadIn(v[i], path + "[" + std::to_string(i) + "]", reads, file);
  }
}
}  // namespace

void DataFile::RefuseUnread() const {
  if (doc_ && reads_) RefuseUnreadIn(*doc_, "", *reads_, *name_);
}

DataFile DataFile::Parse(const std::string& text, const std::string& name) {
  DataFile f;
  f.name_ = std::make_shared<const std::string>(name);
  f.reads_ = std::make_shared<DataReads>();
  if (NestedTooDeep(text))
    throw DataError(name + ": (file): expected JSON nested at most " + std::to_string(kMaxNesting) + " levels deep");
  try {
    // The tree is shared and const, so the addresses that nodes and the read record hold stay
    // valid while it lives.
    f.doc_ = std::make_shared<const json>(json::parse(text));
  } catch (const json::exception& e) {
    // Walk the text again to name the field where it went wrong.
    FailurePath where;
    (void)json::sax_parse(text, &where, json::input_format_t::json, false);
    std::string path = where.Path();
    // A fault before any key or list, such as in an empty text, leaves the path empty.
    if (path.empty()) path = "(top level)";
    if (e.id == 406)  // a number past double range, such as 1e400
      throw DataError(name + ": " + path + ": expected a number within double range, found " + where.token());
    throw DataError(name + ": " + path + ": expected valid JSON (" + e.what() + ")");
  }
  return f;
}

}  // namespace rk
