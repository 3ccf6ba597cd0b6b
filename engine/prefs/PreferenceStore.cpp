/*
 * Keeps typed preferences in one in-memory map, read from a JSON file on construction and written
 * back by Save. Load passes the file to LoadText; an unusable file is moved aside and the backup
 * is tried, while a partly readable one keeps its good entries. Setters, repairs and clamps mark
 * the store dirty, which is what SaveIfDirty looks at. goodText_ holds the last text known to be a
 * complete save, and Save writes it to the backup before replacing the file. readError_ and
 * newerVersion_ make Save refuse, so a file that could not be read or comes from a newer build is
 * left in place.
 */
#include "engine/prefs/PreferenceStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/prefs/SaveFile.h"

namespace rk {

namespace fs = std::filesystem;
using nlohmann::json;

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) { Load(); }

namespace {
/// The save format this build writes; a file with a larger "version" comes from a newer build.
constexpr int kSaveVersion = 1;

// Formats a double for the clamp messages. 17 significant digits always read back exactly, so that
// form is the fallback; the loop tries fewer first: 0.25 becomes "0.2" at one digit, which
// differs, then "0.25" at two.
std::string Number(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // The shortest form that reads back the same.
  for (int precision = 1; precision < 17; ++precision) {
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
    if (std::strtod(shorter, nullptr) == d) return shorter;
  }
  return buf;
}

std::string Number(int i) { return std::to_string(i); }

/// Clamps a stored number into lo..hi; says what it was and became when it moved.
template <typename T>
std::optional<std::string> ClampInto(T& value, T lo, T hi) {
  // std::clamp requires lo <= hi, so callers must pass the bounds in order.
  const T was = value;
  const T now = std::clamp(was, lo, hi);
  if (now == was) return std::nullopt;
  value = now;
  // An upper bound at the type's maximum means no upper limit, so only lo is named. -5 in 0..100
  // gives "-5, outside 0..100; set to 0"; without an upper limit it gives "-5, below 0; set to 0".
  const std::string range =
      hi == std::numeric_limits<T>::max() ? "below " + Number(lo) : "outside " + Number(lo) + ".." + Number(hi);
  return Number(was) + ", " + range + "; set to " + Number(now);
}
}  // namespace

// A key stored under another type counts as absent: nothing is converted, and the caller gets the
// fallback.
int PreferenceStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::Int ? it->second.i : fallback;
}

float PreferenceStore::GetFloat(const std::string& key, float fallback) const {
  return static_cast<float>(GetDouble(key, static_cast<double>(fallback)));
}

double PreferenceStore::GetDouble(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::Float ? it->second.f : fallback;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == Value::Type::String ? it->second.s : fallback;
}

// The map has one slot per key whatever the type, so this also replaces a float or string of the
// same name. The store becomes dirty even when the value is unchanged.
void PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = Value{Value::Type::Int, value, 0.0, {}};
  dirty_ = true;
}

bool PreferenceStore::SetFloat(const std::string& key, float value) { return SetDouble(key, static_cast<double>(value)); }

bool PreferenceStore::SetDouble(const std::string& key, double value) {
  // An infinity or NaN would be written as null and cost the whole save on the next start; past
  // the float range the next start would refuse it.
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    // Only the first refused value is reported, whichever key it was for; later ones just return
    // false. The key keeps its earlier value.
    if (!warnedNonFinite_)
      std::fprintf(stderr, "ramkart: preference %s not set: %g is not a finite number within float range\n", key.c_str(),
                   value);
    warnedNonFinite_ = true;
    return false;
  }
  values_[key] = Value{Value::Type::Float, 0, value, {}};
  dirty_ = true;
  return true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = Value{Value::Type::String, 0, 0.0, value};
  dirty_ = true;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PreferenceStore::DeleteKey(const std::string& key) {
  // Deleting a key that is not there changes nothing, so it does not cause a save.
  if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

fs::path PreferenceStore::backupFile() const {
  fs::path b = file_;
  // Appends to the full name instead of replacing the extension: "save.json" becomes
  // "save.json.bak".
  b += ".bak";
  return b;
}

// Returns nothing on success and a message on failure, the reverse of KeepAside's result. Only the
// main file's new place is recorded in quarantined_, so handling the backup cannot overwrite it.
std::optional<std::string> PreferenceStore::MoveAside(const fs::path& from, const std::string& why) {
  std::string error;
  const auto aside = KeepAside(from, /*move=*/true, error);
  if (!aside) return from.filename().string() + " is unusable (" + why + ") and could not be moved aside: " + error;
  if (from == file_) quarantined_ = aside;
  return std::nullopt;
}

/// Loads the backup after the file proved unusable; says what came of it, for the one line.
std::string PreferenceStore::RecoverFromBackup() {
  const fs::path backup = backupFile();
  SaveFileRead read = ReadSaveFile(backup);
  std::string why;
  // A missing or refused backup is left alone and ends the recovery here. One that is too large or
  // unusable leaves the switch with its reason in why and is moved aside below.
  switch (read.status) {
    case SaveFileRead::Status::Missing: return "started with defaults (no backup)";
    case SaveFileRead::Status::Refused: return "started with defaults (the backup " + backup.string() + " cannot be read: " + read.error + ")";
    case SaveFileRead::Status::TooLarge: why = read.error; break;
    case SaveFileRead::Status::Read: {
      const Loaded loaded = LoadText(backup, read.text, why);
      if (loaded != Loaded::Unusable) {
        recovered_ = true;
        dirty_ = true;  // the next save puts it back in place
        // A repaired backup is not remembered as good, because its text still contains the entries
        // that were rejected.
        if (loaded == Loaded::Clean) goodText_ = read.text;
        return "recovered the previous save from " + backup.string();
      }
      break;
    }
  }
  values_.clear();
  resetKeys_.clear();
  const auto failed = MoveAside(backup, why);
  return "started with defaults (the backup is unusable too: " + why + (failed ? "; " + *failed : "") + ")";
}

void PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  // An empty path means a store that lives only in memory; Save then succeeds without writing.
  if (file_.empty()) return;
  SaveFileRead read = ReadSaveFile(file_);
  std::string why;
  switch (read.status) {
    case SaveFileRead::Status::Missing:
      // A save that vanished (removed by hand, lost by the system) still has its backup.
      if (fs::exists(fs::symlink_status(backupFile()))) {
        // symlink_status looks at the link itself, so even a dangling backup link gets here and is
        // reported. With neither file present, a first start stays silent.
        const std::string what = RecoverFromBackup();
        std::fprintf(stderr, "ramkart: save file %s is missing; %s\n", file_.c_str(), what.c_str());
      }
      return;
    // The file exists but could not be read, so it may still hold progress. Remembering the error
    // makes Save refuse to write over it; this run uses defaults.
    case SaveFileRead::Status::Refused: readError_ = read.error; return;
    case SaveFileRead::Status::TooLarge: why = read.error; break;
    case SaveFileRead::Status::Read: {
      const Loaded loaded = LoadText(file_, read.text, why);
      if (loaded == Loaded::Clean) goodText_ = read.text;
      // Both a clean and a repaired file are used as they are; only an unusable one goes on to the
      // backup.
      if (loaded != Loaded::Unusable) return;
      values_.clear();
      resetKeys_.clear();
      break;
    }
  }
  // The bad file must be out of the way before the backup is tried. Success also sets
  // quarantined_, which the last message dereferences.
  if (const auto failed = MoveAside(file_, why)) {
    std::fprintf(stderr, "ramkart: save file %s: %s; starting with defaults\n", file_.c_str(), failed->c_str());
    return;
  }
  const std::string what = RecoverFromBackup();
  std::fprintf(stderr, "ramkart: save file %s is unreadable (%s); kept it as %s and %s\n", file_.c_str(), why.c_str(),
               quarantined_->c_str(), what.c_str());
}

// Reads one save text into values_. Unusable is returned before any member changes, with the
// reason in why; Repaired means some entries were dropped and the rest kept; Clean means nothing
// was rejected.
PreferenceStore::Loaded PreferenceStore::LoadText(const fs::path& from, const std::string& text, std::string& why) {
  // With exceptions turned off, a syntax error gives a discarded value, which the next check
  // catches.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "not a JSON object";
    return Loaded::Unusable;
  }
  if (!doc.contains("ints") && !doc.contains("floats") && !doc.contains("strings")) {
    why = "none of the sections \"ints\", \"floats\" and \"strings\"";
    return Loaded::Unusable;
  }
  // KeepLoadedCopy needs to know whether the values came from the file or from the backup, and
  // whether a copy of it already exists.
  loadedFrom_ = from;
  loadedCopyKept_ = false;
  std::vector<std::string> problems;
  // The shape: a version this build knows, and nothing but the known sections.
  if (const auto v = doc.find("version"); v != doc.end()) {
    // A missing version is accepted. 0, "1" and 1.0 are reported as problems, 1 is current, and 2
    // marks the file as newer.
    if (!v->is_number_integer() || v->get<std::int64_t>() < 1) {
      problems.push_back("version: expected a whole number from 1");
    } else if (v->get<std::int64_t>() > kSaveVersion) {
      newerVersion_ = file_.string() + ": written by a newer version of the game (save version " +
                      std::to_string(v->get<std::int64_t>()) + "), so it is not replaced";
    }
  }
  // A newer version may well add sections; its file is never written over, so nothing is lost.
  for (auto it = doc.begin(); it != doc.end() && !newerVersion_; ++it)
    if (it.key() != "version" && it.key() != "ints" && it.key() != "floats" && it.key() != "strings")
      problems.push_back(it.key() + ": not a section this version reads");
  // Reads one section and checks each entry against its type. The sections share values_, so a key
  // found in more than one ends up with the value from the last one read: strings win over floats,
  // and floats over ints.
  auto section = [&](const char* name, Value::Type type) {
    const auto found = doc.find(name);
    if (found == doc.end()) return;
    if (!found->is_object()) {
      // A bad section is recorded by its name alone, such as "ints"; a single bad entry gets the
      // section in front, as in "ints.level".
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
          // The parser stores whole numbers without a minus sign as unsigned, so this branch takes
          // those and the next one the negatives.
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
        // Calling get<double> on a non-number would throw, so 0.0 stands in until the next line
        // rejects the entry. Whole numbers are accepted here: 2 reads as 2.0.
        const double d = it->is_number() ? it->get<double>() : 0.0;
        if (!it->is_number()) expected = "a number";
        else if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
          expected = "a finite number within float range";
        else v.f = d;
      } else {
        if (it->is_string()) v.s = it->get<std::string>();
        else expected = "a string";
      }
      if (expected) {
        resetKeys_.push_back(std::string(name) + "." + it.key());
        problems.push_back(resetKeys_.back() + ": expected " + expected);
        // Only this entry is lost; the loop goes on with the rest of the section.
        continue;
      }
      values_[it.key()] = std::move(v);
    }
  };
  section("ints", Value::Type::Int);
  section("floats", Value::Type::Float);
  section("strings", Value::Type::String);
  if (newerVersion_)
    std::fprintf(stderr, "ramkart: save file %s was written by a newer version of the game; it is left as it is and progress made now cannot be saved\n",
                 from.c_str());
  if (problems.empty()) return Loaded::Clean;

  // Keep everything else; the next save writes it back without the bad keys.
  dirty_ = true;
  for (const std::string& p : problems) why += (why.empty() ? "" : "; ") + p;
  std::string error;
  // Copies instead of moving, so the original stays in place until the next save replaces it. If
  // the copy fails, loadedCopyKept_ stays false and a later clamp tries again.
  const auto aside = KeepAside(from, /*move=*/false, error);
  loadedCopyKept_ = aside.has_value();
  if (aside) {
    if (from == file_) quarantined_ = aside;
    std::fprintf(stderr, "ramkart: save file %s is not all readable (%s); kept a copy as %s and reset what could not be read\n",
                 from.c_str(), why.c_str(), aside->c_str());
  } else {
    std::fprintf(stderr, "ramkart: save file %s is not all readable (%s); could not keep a copy (%s); reset what could not be read\n",
                 from.c_str(), why.c_str(), error.c_str());
  }
  return Loaded::Repaired;
}

// Called when a loaded value had to be clamped, to keep the file's contents before a save writes
// the changed value. With goodText_ cleared, the next Save leaves the existing backup alone
// instead of filling it with the out-of-range text.
void PreferenceStore::KeepLoadedCopy() {
  goodText_.reset();  // what the file holds is no longer a save to go back to
  dirty_ = true;
  // One copy per load is enough however many values are clamped, and without a loaded file there
  // is nothing to copy.
  if (loadedCopyKept_ || loadedFrom_.empty()) return;
  std::string error;
  const auto aside = KeepAside(loadedFrom_, /*move=*/false, error);
  // Set even when the copy failed, so further clamps do not repeat the attempt and its message.
  loadedCopyKept_ = true;
  if (aside) {
    if (loadedFrom_ == file_) quarantined_ = aside;
    std::fprintf(stderr, "ramkart: kept a copy of the save file as loaded as %s\n", aside->c_str());
  } else {
    std::fprintf(stderr, "ramkart: could not keep a copy of the save file %s: %s\n", loadedFrom_.c_str(), error.c_str());
  }
}

// Returns true only if the stored value moved. A missing key, or one of another type, is left
// alone and gives false. A stored 150 with bounds 0..100 becomes 100 in place, is reported, and
// marks the store dirty.
bool PreferenceStore::ClampInt(const std::string& key, int lo, int hi) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != Value::Type::Int) return false;
  return Clamped(key, ClampInto(it->second.i, lo, hi));
}

bool PreferenceStore::ClampDouble(const std::string& key, double lo, double hi) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != Value::Type::Float) return false;
  return Clamped(key, ClampInto(it->second.f, lo, hi));
}

// The shared end of both clamps. The map already holds the new value here, but the copy is made
// from the file, which the clamp has not touched.
bool PreferenceStore::Clamped(const std::string& key, const std::optional<std::string>& moved) {
  if (!moved) return false;
  std::fprintf(stderr, "ramkart: save file %s: %s was %s\n", file_.c_str(), key.c_str(), moved->c_str());
  KeepLoadedCopy();
  return true;
}

void PreferenceStore::SaveFailed(const std::string& error) {
  // Said once per reason: a folder that stays unwritable would otherwise fill the log.
  if (saveError_ != error) std::fprintf(stderr, "ramkart: cannot save %s\n", error.c_str());
  // Remembering the reason lets a different error be reported, and lets the next success announce
  // that saving works again.
  saveError_ = error;
}

// Takes the result of the storage behind the file: an error, or nothing for success. Success
// clears saveError_ only if the storage had failed before, so it cannot hide an error from writing
// the file itself.
void PreferenceStore::SetStorageError(std::optional<std::string> error) {
  if (error) {
    SaveFailed(*error);
    storageError_ = true;
  } else if (storageError_) {
    std::fprintf(stderr, "ramkart: progress is saved again\n");
    saveError_.reset();
    storageError_ = false;
  }
}

bool PreferenceStore::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  // Both refusals leave dirty_ as it is, so the changes still count as unsaved.
  if (readError_) {
    std::fprintf(stderr, "ramkart: not saving over %s: it could not be read (%s)\n", file_.c_str(), readError_->c_str());
    return false;
  }
  if (newerVersion_) {
    SaveFailed(*newerVersion_);
    return false;
  }
  // Starting from empty objects matters: a default json value is null, and an empty section
  // written as null would be rejected by LoadText on the next start.
  json ints = json::object(), floats = json::object(), strings = json::object();
  for (const auto& [k, v] : values_) {
    switch (v.type) {
      case Value::Type::Int: ints[k] = v.i; break;
      case Value::Type::Float: floats[k] = v.f; break;
      case Value::Type::String: strings[k] = v.s; break;
    }
  }
  // Bytes that are not UTF-8 (a key or string from outside) are replaced rather than failing the save.
  const std::string text = json{{"version", kSaveVersion}, {"ints", ints}, {"floats", floats}, {"strings", strings}}.dump(
                               2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string error;
  // The good save now in place becomes the backup before it is replaced. Should that fail, the
  // older backup stays, and the save itself is still tried.
  if (goodText_ && *goodText_ != text) {
    // Skipping identical text keeps the backup one step behind: after saving A and then B the
    // backup holds A, and saving B again leaves it so.
    std::string backupError;
    // While a save error is already known, a failed backup adds no message of its own.
    if (!WriteSaveFile(backupFile(), *goodText_, backupError) && !saveError_)
      std::fprintf(stderr, "ramkart: cannot keep the backup %s\n", backupError.c_str());
  }
  if (!WriteSaveFile(file_, text, error, SaveFileHooks{onSaveProgress, onBeforeRename})) {
    SaveFailed(error);
    return false;
  }
  // What was just written becomes the next backup. After a repair or clamp this is where goodText_
  // is filled again.
  goodText_ = text;
  dirty_ = false;
  // Behind a lasting storage that refused the last write, the file alone is not yet a save that
  // lasts: the storage's next answer says.
  if (!storageError_) {
    if (saveError_) std::fprintf(stderr, "ramkart: progress is saved again\n");
    saveError_.reset();
  }
  // Called last, when the flags already describe the finished save, so a handler may report a
  // storage result straight back through SetStorageError.
  if (onSaved) onSaved();
  return true;
}

// Having nothing to write counts as success.
bool PreferenceStore::SaveIfDirty() { return dirty_ ? Save() : true; }

}  // namespace rk
