#include "engine/core/Data.h"

#include <fstream>
#include <sstream>

namespace rk {

using nlohmann::json;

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
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}
}  // namespace

std::string DataNode::ChildPath(const std::string& key) const {
  if (key.empty()) return path_;
  if (!key.empty() && key[0] == '[') return path_ + key;
  return path_.empty() ? key : path_ + "." + key;
}

void DataNode::Fail(const std::string& expected, const std::string& key) const {
  const std::string p = ChildPath(key);
  std::string found;
  if (key.empty()) {
    found = std::string(", found ") + TypeName(*value_);
  } else if (value_->is_object() && value_->contains(key)) {
    found = std::string(", found ") + TypeName((*value_)[key]);
  } else {
    found = " (field is missing)";
  }
  throw DataError(*file_ + ": " + (p.empty() ? "(top level)" : p) + ": expected " + expected + found);
}

bool DataNode::Has(const std::string& key) const { return value_->is_object() && value_->contains(key); }

DataNode DataNode::Child(const std::string& key) const {
  if (!value_->is_object()) Fail("an object");
  auto it = value_->find(key);
  if (it == value_->end()) Fail("a value", key);
  return DataNode(file_, &*it, ChildPath(key));
}

std::optional<DataNode> DataNode::Optional(const std::string& key) const {
  if (!Has(key)) return std::nullopt;
  return Child(key);
}

std::vector<DataNode> DataNode::Array(const std::string& key, std::size_t minSize) const {
  const DataNode n = key.empty() ? *this : Child(key);
  if (!n.value_->is_array()) n.Fail(minSize ? "an array of at least " + std::to_string(minSize) + " elements" : "an array");
  if (n.value_->size() < minSize) n.Fail("an array of at least " + std::to_string(minSize) + " elements");
  std::vector<DataNode> out;
  out.reserve(n.value_->size());
  for (std::size_t i = 0; i < n.value_->size(); ++i)
    out.emplace_back(file_, &(*n.value_)[i], n.path_ + "[" + std::to_string(i) + "]");
  return out;
}

std::vector<std::string> DataNode::Keys() const {
  if (!value_->is_object()) Fail("an object");
  std::vector<std::string> keys;
  for (auto it = value_->begin(); it != value_->end(); ++it) keys.push_back(it.key());
  return keys;
}

float DataNode::AsFloat() const {
  if (!value_->is_number()) Fail("a number");
  return value_->get<float>();
}
int DataNode::AsInt() const {
  if (!value_->is_number_integer()) Fail("an integer");
  return value_->get<int>();
}
std::string DataNode::AsString() const {
  if (!value_->is_string()) Fail("a string");
  return value_->get<std::string>();
}
Vec2 DataNode::AsVec2() const {
  if (!value_->is_array() || value_->size() != 2 || !(*value_)[0].is_number() || !(*value_)[1].is_number())
    Fail("[x, y]");
  return {(*value_)[0].get<float>(), (*value_)[1].get<float>()};
}
Vec3 DataNode::AsVec3() const {
  if (!value_->is_array() || value_->size() != 3) Fail("[x, y, z]");
  for (const auto& e : *value_)
    if (!e.is_number()) Fail("[x, y, z]");
  return {(*value_)[0].get<float>(), (*value_)[1].get<float>(), (*value_)[2].get<float>()};
}
Vec4 DataNode::AsColor() const {
  constexpr const char* what = "a colour: [r, g, b], [r, g, b, a] (0..1) or \"#rrggbb[aa]\"";
  if (value_->is_string()) {
    const std::string s = value_->get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(what);
    auto hex = [&](std::size_t at) -> float {
      unsigned v = 0;
      for (std::size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        v *= 16;
        if (c >= '0' && c <= '9') v += static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') v += static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v += static_cast<unsigned>(c - 'A' + 10);
        else Fail(what);
      }
      return static_cast<float>(v) / 255.0f;
    };
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
  }
  if (!value_->is_array() || (value_->size() != 3 && value_->size() != 4)) Fail(what);
  Vec4 c{1.0f};
  for (std::size_t i = 0; i < value_->size(); ++i) {
    const auto& e = (*value_)[i];
    if (!e.is_number() || e.get<float>() < 0.0f || e.get<float>() > 1.0f) Fail(what);
    c[static_cast<int>(i)] = e.get<float>();
  }
  return c;
}

float DataNode::Float(const std::string& key) const { return Child(key).AsFloat(); }
float DataNode::Float(const std::string& key, float min, float max) const {
  const float v = Float(key);
  if (v < min || v > max) {
    std::ostringstream os;
    os << "a number in " << min << ".." << max << ", found " << v;
    throw DataError(*file_ + ": " + ChildPath(key) + ": expected " + os.str());
  }
  return v;
}
float DataNode::FloatOr(const std::string& key, float fallback) const { return Has(key) ? Float(key) : fallback; }
int DataNode::Int(const std::string& key) const { return Child(key).AsInt(); }
int DataNode::Int(const std::string& key, int min, int max) const {
  const int v = Int(key);
  if (v < min || v > max)
    throw DataError(*file_ + ": " + ChildPath(key) + ": expected an integer in " + std::to_string(min) + ".." +
                    std::to_string(max) + ", found " + std::to_string(v));
  return v;
}
int DataNode::IntOr(const std::string& key, int fallback) const { return Has(key) ? Int(key) : fallback; }
bool DataNode::Bool(const std::string& key) const {
  const DataNode n = Child(key);
  if (!n.value_->is_boolean()) n.Fail("true or false");
  return n.value_->get<bool>();
}
bool DataNode::BoolOr(const std::string& key, bool fallback) const { return Has(key) ? Bool(key) : fallback; }
std::string DataNode::String(const std::string& key) const { return Child(key).AsString(); }
std::string DataNode::StringOr(const std::string& key, const std::string& fallback) const {
  return Has(key) ? String(key) : fallback;
}
Vec2 DataNode::Vec2Field(const std::string& key) const { return Child(key).AsVec2(); }
Vec3 DataNode::Vec3Field(const std::string& key) const { return Child(key).AsVec3(); }
Vec3 DataNode::Vec3Or(const std::string& key, const Vec3& fallback) const { return Has(key) ? Vec3Field(key) : fallback; }
Vec4 DataNode::Color(const std::string& key) const { return Child(key).AsColor(); }
Vec4 DataNode::ColorOr(const std::string& key, const Vec4& fallback) const { return Has(key) ? Color(key) : fallback; }

DataFile DataFile::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": (file): expected a readable JSON file (cannot open it)");
  std::stringstream buf;
  buf << in.rdbuf();
  return Parse(buf.str(), file.string());
}

DataFile DataFile::Parse(const std::string& text, const std::string& name) {
  DataFile f;
  f.name_ = std::make_shared<const std::string>(name);
  try {
    f.doc_ = std::make_shared<const json>(json::parse(text));
  } catch (const json::exception& e) {  // number overflow (1e400) is an out_of_range, not a parse_error
    throw DataError(name + ": (file): expected valid JSON (" + e.what() + ")");
  }
  return f;
}

}  // namespace rk
