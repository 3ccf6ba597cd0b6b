#include "game/app/CommandLine.h"

#include "game/app/ShotMoments.h"

#include "engine/core/CharConv.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace game {

namespace {
struct FlagHelp {
  const char* flag;
  const char* text;
};
constexpr FlagHelp kFlags[] = {
    {"--headless", "no window and no audio device; fixed 1/60 s frames (tests, soak runs)"},
    {"--frames N", "stop after N frames"},
    {"--seed N", "seed the random generator so a headless run replays exactly"},
    {"--data-dir DIR", "keep the save file and analytics log in DIR (default $XDG_DATA_HOME/ramkart)"},
    {"--assets DIR", "read the game's data from DIR instead of the built-in asset folder"},
    {"--cohort NAME", "experiment cohort the local publisher SDK reports (saved for later runs)"},
    {"--ads MODE", "adverts: always (videos watched to the end), never, or decline (videos closed early)"},
    {"--dev", "turn on the desktop test keys (B clears the save, G hits every kart with a rocket) and the inspector"},
    {"--inspector", "desktop window: the developer inspector (scene tree, live component fields, frame times, tuning files)"},
    {"--width W", "window width in pixels (default 720)"},
    {"--height H", "window height in pixels (default 1280)"},
    {"--fullscreen", "open full screen"},
    {"--offscreen", "render without a display (SDL offscreen driver)"},
    {"--screenshot FILE", "write the last frame as a PNG when the run ends"},
    {"--shot-at MOMENT", "with --screenshot: the picture is the first frame of MOMENT (see the README), and the run ends"},
    {"--shot-after N", "with --shot-at: N frames after the moment (default 0)"},
    {"--stats", "print frame-time statistics when the run ends (on standard error), and race summaries"},
    {"--autoplay", "the built-in driver plays: taps start, steers, rams, glides to a pad"},
    {"--races N", "stop after the N-th race has ended (1 or more)"},
    {"--level N", "start a fresh data folder (--data-dir, new or empty) at saved level N (0 to 100000)"},
    {"--help", "show this help"},
};

/// Shows a value in a message with every byte outside printable ASCII as \xNN.
std::string Shown(const std::string& v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

/// Valid UTF-8 (shortest forms, no surrogates) with no control characters or line separators:
/// anything else in a name or a path is a mistake or an attack, and would break the files it
/// is written into.
bool IsCleanText(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) { cp = b; len = 1; }
    else if (b >= 0xc2 && b <= 0xdf) { cp = b & 0x1fu; len = 2; }
    else if (b >= 0xe0 && b <= 0xef) { cp = b & 0x0fu; len = 3; }
    else if (b >= 0xf0 && b <= 0xf4) { cp = b & 0x07u; len = 4; }
    else return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xc0u) != 0x80u) return false;
      cp = (cp << 6) | (c & 0x3fu);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029) return false;
    i += len;
  }
  return true;
}

template <typename T>
bool ParseNumber(const std::string& s, T& out) {
  return rk::ParseChars(s.data(), s.data() + s.size(), out);
}
}  // namespace

std::string CommandLineHelp() {
  std::ostringstream os;
  os << "ramkart: a kart racing game\n\nusage: ramkart [flags]\n\n";
  for (const FlagHelp& f : kFlags) {
    std::string left = f.flag;
    left.resize(20, ' ');
    os << "  " << left << f.text << "\n";
  }
  return os.str();
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  auto value = [&](std::size_t& i, const std::string& flag, const char* what) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value: expected " + what;
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (!IsCleanText(v)) {
      error = flag + ": expected " + what + " as UTF-8 text without control characters, got \"" + Shown(v) + "\"";
      return std::nullopt;
    }
    return v;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--headless") {
      cl.app.headless = true;
    } else if (a == "--dev") {
      cl.dev = true;
      cl.inspector = true;
    } else if (a == "--inspector") {
      cl.inspector = true;
    } else if (a == "--fullscreen") {
      cl.app.fullscreen = true;
    } else if (a == "--offscreen") {
      cl.app.offscreen = true;
    } else if (a == "--stats") {
      cl.app.stats = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--races") {
      auto v = value(i, a, "a whole number of races, 1 or more");
      long long n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n) || n < 1) {
        error = "--races: expected a whole number of races, 1 or more, got \"" + *v + "\"";
        return std::nullopt;
      }
      cl.races = n;
    } else if (a == "--level") {
      auto v = value(i, a, "a level number from 0 to 100000");
      int n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n) || n < 0 || n > 100000) {
        error = "--level: expected a level number from 0 to 100000, got \"" + *v + "\"";
        return std::nullopt;
      }
      cl.level = n;
    } else if (a == "--frames") {
      auto v = value(i, a, "a whole number of frames, 1 or more");
      long long n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n) || n < 1) {
        error = "--frames: expected a whole number of frames, 1 or more, got \"" + *v + "\"";
        return std::nullopt;
      }
      cl.app.frames = n;
    } else if (a == "--seed") {
      auto v = value(i, a, "a whole number from 0 to 18446744073709551615");
      std::uint64_t n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n)) {
        error = "--seed: expected a whole number from 0 to 18446744073709551615, got \"" + *v + "\"";
        return std::nullopt;
      }
      cl.seed = n;
    } else if (a == "--width" || a == "--height") {
      auto v = value(i, a, "a size in pixels from 64 to 8192");
      int n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n) || n < 64 || n > 8192) {
        error = a + ": expected a size in pixels from 64 to 8192, got \"" + *v + "\"";
        return std::nullopt;
      }
      (a == "--width" ? cl.app.width : cl.app.height) = n;
    } else if (a == "--data-dir" || a == "--assets") {
      auto v = value(i, a, "a folder");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = a + ": expected a folder, got an empty value";
        return std::nullopt;
      }
      (a == "--data-dir" ? cl.dataDir : cl.assetDir) = *v;
    } else if (a == "--screenshot") {
      auto v = value(i, a, "a PNG file path");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--screenshot: expected a PNG file path, got an empty value";
        return std::nullopt;
      }
      cl.app.screenshotPath = *v;
    } else if (a == "--shot-at") {
      auto v = value(i, a, "a moment name");
      if (!v) return std::nullopt;
      if (!IsShotMoment(*v)) {
        std::string names;
        for (const std::string& n : ShotMomentNames()) names += (names.empty() ? "" : ", ") + n;
        error = "--shot-at: expected one of " + names + ", got \"" + Shown(*v) + "\"";
        return std::nullopt;
      }
      cl.shotAt = *v;
    } else if (a == "--shot-after") {
      auto v = value(i, a, "a whole number of frames, 0 or more");
      long long n = 0;
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, n) || n < 0) {
        error = "--shot-after: expected a whole number of frames, 0 or more, got \"" + *v + "\"";
        return std::nullopt;
      }
      cl.shotAfter = n;
    } else if (a == "--cohort") {
      auto v = value(i, a, "a cohort name");
      if (!v) return std::nullopt;
      cl.cohort = *v;
    } else if (a == "--ads") {
      auto v = value(i, a, "always, never or decline");
      if (!v) return std::nullopt;
      if (*v == "always") cl.ads = rk::AdsMode::Always;
      else if (*v == "never") cl.ads = rk::AdsMode::Never;
      else if (*v == "decline") cl.ads = rk::AdsMode::Decline;
      else {
        error = "--ads: expected always, never or decline, got \"" + *v + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown flag \"" + Shown(a) + "\": expected one of the flags listed by --help";
      return std::nullopt;
    }
  }
  // A fresh start must never run over the player's own progress.
  if (cl.level && cl.dataDir.empty()) {
    error = "--level starts a fresh data folder: give one with --data-dir (a new or empty folder)";
    return std::nullopt;
  }
  if (!cl.shotAt.empty() && cl.app.screenshotPath.empty()) {
    error = "--shot-at names the moment of a screenshot: give the file with --screenshot";
    return std::nullopt;
  }
  if (cl.app.headless && !cl.app.screenshotPath.empty()) {
    error = "--screenshot needs a renderer: use it with --offscreen or a window, not with --headless";
    return std::nullopt;
  }
  return cl;
}

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "ramkart";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "ramkart";
  return std::filesystem::current_path() / "ramkart-data";
}

}  // namespace game
