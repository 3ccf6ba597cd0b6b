#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rk {

namespace fs = std::filesystem;
using nlohmann::json;

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) { Load(); }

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

void PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = Value{Value::Type::Int, value, 0.0f, {}};
  dirty_ = true;
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
  values_[key] = Value{Value::Type::Float, 0, value, {}};
  dirty_ = true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = Value{Value::Type::String, 0, 0.0f, value};
  dirty_ = true;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PreferenceStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

void PreferenceStore::Quarantine(const std::string& why) {
  fs::path aside = file_;
  aside += ".corrupt";
  for (int n = 1; fs::exists(aside); ++n) {
    aside = file_;
    aside += ".corrupt." + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    std::fprintf(stderr, "ramkart: save file %s is unreadable (%s) and could not be moved aside: %s; starting with defaults\n",
                 file_.c_str(), why.c_str(), ec.message().c_str());
    return;
  }
  quarantined_ = aside;
  std::fprintf(stderr, "ramkart: save file %s is unreadable (%s); kept it as %s and started with defaults\n",
               file_.c_str(), why.c_str(), aside.c_str());
}

void PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  std::error_code ec;
  if (file_.empty() || !fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  json doc = json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Quarantine("not a JSON object");
    return;
  }
  std::map<std::string, Value> loaded;
  auto section = [&](const char* name, Value::Type type) -> bool {
    if (!doc.contains(name)) return true;
    const json& s = doc[name];
    if (!s.is_object()) return false;
    for (auto it = s.begin(); it != s.end(); ++it) {
      Value v;
      v.type = type;
      if (type == Value::Type::Int) {
        if (!it->is_number_integer()) return false;
        v.i = it->get<int>();
      } else if (type == Value::Type::Float) {
        if (!it->is_number()) return false;
        v.f = it->get<float>();
      } else {
        if (!it->is_string()) return false;
        v.s = it->get<std::string>();
      }
      loaded[it.key()] = v;
    }
    return true;
  };
  if (!section("ints", Value::Type::Int) || !section("floats", Value::Type::Float) ||
      !section("strings", Value::Type::String)) {
    Quarantine("a value has the wrong type");
    return;
  }
  values_ = std::move(loaded);
}

bool PreferenceStore::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  json ints = json::object(), floats = json::object(), strings = json::object();
  for (const auto& [k, v] : values_) {
    switch (v.type) {
      case Value::Type::Int: ints[k] = v.i; break;
      case Value::Type::Float: floats[k] = v.f; break;
      case Value::Type::String: strings[k] = v.s; break;
    }
  }
  const std::string text = json{{"version", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}}.dump(2) + "\n";

  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = file_;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "ramkart: cannot save %s: %s\n", tmp.c_str(), std::strerror(errno));
    return false;
  }
  std::size_t written = 0;
  bool ok = true;
  // Write in pieces so a kill can land in the middle of the temporary file, never the real one.
  constexpr std::size_t kChunk = 256;
  while (written < text.size()) {
    const std::size_t n = std::min(kChunk, text.size() - written);
    const ssize_t w = ::write(fd, text.data() + written, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(w);
    if (onSaveProgress) onSaveProgress(written);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    fs::rename(tmp, file_, ec);
    ok = !ec;
  }
  if (ok) {
    // Make the rename itself durable, so a power cut right after a save cannot bring back the old file.
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "ramkart: cannot save %s: %s\n", file_.c_str(), ec ? ec.message().c_str() : std::strerror(errno));
    fs::remove(tmp, ec);
    return false;
  }
  dirty_ = false;
  return true;
}

bool PreferenceStore::SaveIfDirty() { return dirty_ ? Save() : true; }

}  // namespace rk
