/*
 * Values live in one map in memory, filled from the file on construction and written back by
 * Save() as three JSON objects, one per type. Setters and deletions only change the map and mark
 * it dirty; nothing reaches the disk until Save() or SaveIfDirty() is called. Loading sorts
 * trouble by severity: a refused read sets readError_, which blocks later saves, an unusable file
 * is moved aside, and single bad values are dropped with a copy kept.
 */
#include "engine/prefs/PreferenceStore.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/prefs/SaveFile.h"

namespace rk {

namespace fs = std::filesystem;
using nlohmann::json;

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) { Load(); }

// The stored type must match exactly, with no conversion: after SetFloat("x", 2.0f), GetInt("x",
// 7) returns 7. The other getters behave the same way.
int PreferenceStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::Int ? it->second.i : fallback;
}

float PreferenceStore::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::Float ? it->second.f : fallback;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::String ? it->second.s : fallback;
}

// A key holds one value of one type, so setting it replaces a value of another type too. The store
// becomes dirty even when the value is unchanged.
void PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = Value{Value::Type::Int, value, 0.0f, {}};
  dirty_ = true;
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
  // An infinity or NaN would be written as null and cost the whole save on the next start.
  if (!std::isfinite(value)) {
    // One flag covers the whole store, so a bad value computed on every frame prints a single
    // message, whichever keys follow.
    if (!warnedNonFinite_)
      std::fprintf(stderr, "ramkart: preference %s not set: %g is not a finite number\n", key.c_str(),
                   static_cast<double>(value));
    warnedNonFinite_ = true;
    return false;
  }
  values_[key] = Value{Value::Type::Float, 0, value, {}};
  dirty_ = true;
  return true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = Value{Value::Type::String, 0, 0.0f, value};
  dirty_ = true;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PreferenceStore::DeleteKey(const std::string& key) {
  // Deleting a key that is not there leaves the store clean, so it causes no write.
  if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

void PreferenceStore::Quarantine(const std::string& why) {
  std::string error;
  const auto aside = KeepAside(file_, /*move=*/true, error);
  if (!aside) {
    std::fprintf(stderr, "ramkart: save file %s is unreadable (%s) and could not be moved aside: %s; starting with defaults\n",
                 file_.c_str(), why.c_str(), error.c_str());
    return;
  }
  quarantined_ = aside;
  std::fprintf(stderr, "ramkart: save file %s is unreadable (%s); kept it as %s and started with defaults\n",
               file_.c_str(), why.c_str(), aside->c_str());
}

void PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  if (file_.empty()) return;
  SaveFileRead read = ReadSaveFile(file_);
  switch (read.status) {
    case SaveFileRead::Status::Missing: return;
    // The map stays empty and the getters return fallbacks, but the recorded error makes Save()
    // refuse to replace the file.
    case SaveFileRead::Status::Refused: readError_ = read.error; return;
    case SaveFileRead::Status::TooLarge: Quarantine(read.error); return;
    case SaveFileRead::Status::Read: LoadText(read.text); return;
  }
}

void PreferenceStore::LoadText(const std::string& text) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check catches.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Quarantine("not a JSON object");
    return;
  }
  std::vector<std::string> problems;
  // Loads one typed section into values_. A missing section is no error; one that is not an object
  // is reported as a whole, under its bare name.
  auto section = [&](const char* name, Value::Type type) {
    const auto found = doc.find(name);
    if (found == doc.end()) return;
    if (!found->is_object()) {
      resetKeys_.emplace_back(name);
      problems.push_back(std::string(name) + ": expected an object");
      return;
    }
    for (auto it = found->begin(); it != found->end(); ++it) {
      Value v;
      v.type = type;
      const char* expected = nullptr;
      if (type == Value::Type::Int) {
        // Exact range check before narrowing: 4294967297 must not read as 1.
        if (it->is_number_unsigned()) {
          // The parser stores non-negative integers as unsigned, and is_number_integer() is true
          // for those as well, so the unsigned case must be tested first. A value written as 1.0
          // is a float and is rejected here.
          const auto u = it->get<std::uint64_t>();
          if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) v.i = static_cast<int>(u);
          else expected = "a whole number from -2147483648 to 2147483647";
        } else if (it->is_number_integer()) {
          const auto n = it->get<std::int64_t>();
          if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) v.i = static_cast<int>(n);
          else expected = "a whole number from -2147483648 to 2147483647";
        } else {
          expected = "a whole number";
        }
      } else if (type == Value::Type::Float) {
        // Integers are accepted too, so 3 loads as 3.0f. The range is checked as a double before
        // narrowing, so 1e39 is reported instead of being cast to a float that cannot hold it.
        const double d = it->is_number() ? it->get<double>() : 0.0;
        if (!it->is_number()) expected = "a number";
        else if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
          expected = "a finite number within float range";
        else v.f = static_cast<float>(d);
      } else {
        if (it->is_string()) v.s = it->get<std::string>();
        else expected = "a string";
      }
      // The bad key never enters values_, so getters return their fallback for it. A string under
      // "coins" in ints is recorded as "ints.coins".
      if (expected) {
        resetKeys_.push_back(std::string(name) + "." + it.key());
        problems.push_back(resetKeys_.back() + ": expected " + expected);
        continue;
      }
      values_[it.key()] = std::move(v);
    }
  };
  // The order matters if a key appears in several sections: the later section overwrites the
  // earlier, so a valid string wins over an int.
  section("ints", Value::Type::Int);
  section("floats", Value::Type::Float);
  section("strings", Value::Type::String);
  if (problems.empty()) return;

  // Keep everything else; the next save writes it back without the bad keys.
  dirty_ = true;
  std::string why;
  for (const std::string& p : problems) why += (why.empty() ? "" : "; ") + p;
  std::string error;
  // Copied, not moved: the original stays in place with its good values until the next save
  // replaces it.
  const auto aside = KeepAside(file_, /*move=*/false, error);
  if (aside) {
    quarantined_ = aside;
    std::fprintf(stderr, "ramkart: save file %s has bad values (%s); kept a copy as %s and reset those keys to their defaults\n",
                 file_.c_str(), why.c_str(), aside->c_str());
  } else {
    std::fprintf(stderr, "ramkart: save file %s has bad values (%s); could not keep a copy (%s); reset those keys to their defaults\n",
                 file_.c_str(), why.c_str(), error.c_str());
  }
}

bool PreferenceStore::Save() {
  // An in-memory store counts as saved without calling onSaved, since no file was written.
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  if (readError_) {
    std::fprintf(stderr, "ramkart: not saving over %s: it could not be read (%s)\n", file_.c_str(), readError_->c_str());
    return false;
  }
  // Created as objects so that an empty section is written as {} rather than null, which
  // LoadText() would report as a problem.
  json ints = json::object(), floats = json::object(), strings = json::object();
  for (const auto& [k, v] : values_) {
    switch (v.type) {
      case Value::Type::Int: ints[k] = v.i; break;
      case Value::Type::Float: floats[k] = v.f; break;
      case Value::Type::String: strings[k] = v.s; break;
    }
  }
  // Bytes that are not UTF-8 (a key or string from outside) are replaced rather than failing the save.
  const std::string text = json{{"version", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}}.dump(
                               2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string error;
  // On failure dirty_ is left as it was, so a later SaveIfDirty() tries again.
  if (!WriteSaveFile(file_, text, error, SaveFileHooks{onSaveProgress, onBeforeRename})) {
    std::fprintf(stderr, "ramkart: cannot save %s\n", error.c_str());
    return false;
  }
  // Cleared before the callback, so a value that onSaved sets marks the store dirty again and is
  // not lost.
  dirty_ = false;
  if (onSaved) onSaved();
  return true;
}

// With nothing to write this reports success, so false always means that a save was attempted and
// failed.
bool PreferenceStore::SaveIfDirty() { return dirty_ ? Save() : true; }

}  // namespace rk
