/*
 * Turns the program's arguments into a CommandLine, writes the help text and picks the default
 * data folder. ParseCommandLine walks the arguments once from left to right, and a flag that takes
 * a value consumes the argument after it. The first bad flag or value ends the parse with an empty
 * result and a message in error. The flags are only recorded here; acting on them is left to the
 * caller.
 */
#include "game/content/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace game {

namespace {
struct FlagHelp {
  const char* flag;
  const char* text;
};
// Used for the help text only. ParseCommandLine compares against its own strings, so a new flag
// needs a row here and a branch there.
constexpr FlagHelp kFlags[] = {
    {"--headless", "no window and no audio device; fixed 1/60 s frames (tests, soak runs)"},
    {"--frames N", "stop after N frames"},
    {"--seed N", "seed the random generator so a headless run replays exactly"},
    {"--data-dir DIR", "keep the save file and analytics log in DIR (default $XDG_DATA_HOME/ramkart)"},
    {"--assets DIR", "read the game's data from DIR instead of the built-in asset folder"},
    {"--cohort NAME", "experiment cohort the local publisher SDK reports (saved for later runs)"},
    {"--ads MODE", "adverts: always (videos watched to the end), never, or decline (videos closed early)"},
    {"--dev", "turn on the desktop test keys (B clears the save, G hits every kart with a rocket)"},
    {"--width W", "window width in pixels (default 720)"},
    {"--height H", "window height in pixels (default 1280)"},
    {"--fullscreen", "open full screen"},
    {"--offscreen", "render without a display (SDL offscreen driver)"},
    {"--screenshot FILE", "write the last frame as a PNG when the run ends"},
    {"--stats", "print frame-time statistics when the run ends"},
    {"--help", "show this help"},
};

// The whole string has to be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr short of end and fails. Empty text, a leading plus or space, a value too large
// for T and, for an unsigned T, a minus sign fail too.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}
}  // namespace

std::string CommandLineHelp() {
  std::ostringstream os;
  os << "ramkart: a kart racing game\n\nusage: ramkart [flags]\n\n";
  for (const FlagHelp& f : kFlags) {
    std::string left = f.flag;
    // Pads the flag to a 20-character column: "--frames N" gets 10 spaces. resize would also cut a
    // longer text, so the column has to stay wider than the longest flag.
    left.resize(20, ' ');
    os << "  " << left << f.text << "\n";
  }
  return os.str();
}

// args must not hold the program's name, since parsing starts at element 0. A repeated flag keeps
// its last value, and error is left untouched when parsing succeeds.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  // Takes i by reference so that the loop goes on after the value. The next argument is taken
  // whatever it looks like: "--cohort --dev" sets the cohort to "--dev" and does not turn dev on.
  auto value = [&](std::size_t& i, const std::string& flag, const char* what) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value: expected " + what;
      return std::nullopt;
    }
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad flag later in the list still makes the call fail.
      cl.help = true;
    } else if (a == "--headless") {
      cl.app.headless = true;
    } else if (a == "--dev") {
      cl.dev = true;
    } else if (a == "--fullscreen") {
      cl.app.fullscreen = true;
    } else if (a == "--offscreen") {
      cl.app.offscreen = true;
    } else if (a == "--stats") {
      cl.app.stats = true;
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
    } else if (a == "--cohort") {
      auto v = value(i, a, "a cohort name");
      if (!v) return std::nullopt;
      // An empty name is accepted, unlike an empty folder or file path.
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
      error = "unknown flag \"" + a + "\": expected one of the flags listed by --help";
      return std::nullopt;
    }
  }
  return cl;
}

// An empty variable counts as unset, and either way the next choice is tried. With HOME=/home/me
// and no XDG_DATA_HOME the result is /home/me/.local/share/ramkart. Only the path is built; the
// folder is not created here.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "ramkart";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "ramkart";
  return std::filesystem::current_path() / "ramkart-data";
}

}  // namespace game
