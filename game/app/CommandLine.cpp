/*
 * Turns the argument strings into a CommandLine, or into one error message for the first thing
 * found wrong. ParseCommandLine tries each argument as a switch, then looks it up in the
 * ValueFlags table, whose reader checks the text after it and stores the result; checks between
 * flags come last. The help text is built from a table of its own, so a new flag needs an entry
 * there as well as in SetSwitch or ValueFlags.
 */
#include "game/app/CommandLine.h"

#include "game/app/ShotMoments.h"

#include "engine/core/CharConv.h"
#include "engine/ui/Utf8.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>

namespace game {

namespace {
struct FlagHelp {
  const char* flag;
  const char* text;
};
// Printed by CommandLineHelp in this order; parsing never looks here, so a flag listed only in
// this table is still refused as unknown.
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
    // Plain char may be signed: without the cast a byte such as 0xe9 could turn negative and index
    // outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    // The backslash is escaped too, as \x5c, so a \x in the output can only come from an escaped
    // byte.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      // High four bits first, then the low four: byte 0x1b gives 1 and b, shown as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

template <typename T>
bool ParseNumber(const std::string& s, T& out) {
  return rk::ParseChars(s.data(), s.data() + s.size(), out);
}

/// Sets what a flag without a value turns on; false for any other flag.
bool SetSwitch(const std::string& a, CommandLine& cl) {
  // Switches only turn things on, so repeating one changes nothing. --dev sets two fields, which
  // brings the inspector along without --inspector.
  if (a == "--help" || a == "-h") cl.help = true;
  else if (a == "--headless") cl.app.headless = true;
  else if (a == "--dev") cl.dev = cl.inspector = true;
  else if (a == "--inspector") cl.inspector = true;
  else if (a == "--fullscreen") cl.app.fullscreen = true;
  else if (a == "--offscreen") cl.app.offscreen = true;
  else if (a == "--stats") cl.app.stats = true;
  else if (a == "--autoplay") cl.autoplay = true;
  else return false;
  return true;
}

/// The text after flag i, moving i past it. Broken UTF-8 or a control character in a name or a
/// path is a mistake or an attack, and would break the files it is written into.
std::optional<std::string> FlagValue(const std::vector<std::string>& args, std::size_t& i, const std::string& flag,
                                     const char* what, std::string& error) {
  // Checked before i moves, so a flag at the very end gets a message instead of a read past the
  // list.
  if (i + 1 >= args.size()) {
    error = flag + " needs a value: expected " + what;
    return std::nullopt;
  }
  // The increment acts on the caller's index, so the loop's own step then lands on the next flag:
  // with --seed 7 --dev, i goes from 0 to 1 here and the loop goes on at 2. The text is taken as
  // it stands, even when it begins with dashes.
  const std::string& v = args[++i];
  if (!rk::utf8::IsClean(v)) {
    error = flag + ": expected " + what + " as UTF-8 text without control characters, got \"" + Shown(v) + "\"";
    return std::nullopt;
  }
  return v;
}

/// How a flag's value is read into the command line; false (with `error` set) when it is not
/// what the flag expects.
using ReadValue = std::function<bool(const std::string& flag, const char* what, const std::string& v, CommandLine& cl,
                                     std::string& error)>;

/// A number from min to max, stored in the field `field` picks.
template <typename T, typename Field>
ReadValue NumberInto(T min, T max, Field field) {
  // Captures by copy, because the returned function outlives this call and its parameters.
  return [=](const std::string& flag, const char* what, const std::string& v, CommandLine& cl, std::string& error) {
    // Parsed into a local first, so a refused value leaves the command line's field untouched.
    T n = 0;
    if (!ParseNumber(v, n) || n < min || n > max) {
      error = flag + ": expected " + what + ", got \"" + v + "\"";
      return false;
    }
    // The picked field may be an optional, which this assignment fills: --level 0 stores a 0 that
    // still differs from no --level at all.
    field(cl) = n;
    return true;
  };
}

/// A path, which must not be empty.
template <typename Field>
ReadValue PathInto(Field field) {
  return [=](const std::string& flag, const char* what, const std::string& v, CommandLine& cl, std::string& error) {
    // An empty path in CommandLine means the flag was not given, so an empty value would pass
    // unnoticed if it were stored.
    if (v.empty()) {
      error = flag + ": expected " + what + ", got an empty value";
      return false;
    }
    field(cl) = v;
    return true;
  };
}

// Ignores the table's description and lists the names from ShotMomentNames, so the message follows
// that list when it changes.
bool ReadShotMoment(const std::string& flag, const char*, const std::string& v, CommandLine& cl, std::string& error) {
  if (!IsShotMoment(v)) {
    std::string names;
    for (const std::string& n : ShotMomentNames()) names += (names.empty() ? "" : ", ") + n;
    error = flag + ": expected one of " + names + ", got \"" + Shown(v) + "\"";
    return false;
  }
  cl.shotAt = v;
  return true;
}

bool ReadAds(const std::string& flag, const char* what, const std::string& v, CommandLine& cl, std::string& error) {
  if (v == "always") cl.ads = rk::AdsMode::Always;
  else if (v == "never") cl.ads = rk::AdsMode::Never;
  else if (v == "decline") cl.ads = rk::AdsMode::Decline;
  else {
    error = flag + ": expected " + what + ", got \"" + v + "\"";
    return false;
  }
  return true;
}

/// A flag with a value: what the value is (for messages) and how it is read.
struct ValueFlag {
  const char* name;
  const char* what;
  ReadValue read;
};

// Upper limit for flags without a real maximum; the n > max test can then never be true.
constexpr long long kMost = std::numeric_limits<long long>::max();
constexpr std::uint64_t kMostSeed = std::numeric_limits<std::uint64_t>::max();

// Built on the first call and kept until the program ends, which keeps the pointers from
// FindValueFlag valid. NumberInto deduces one type from both limits, so they must match (1LL with
// kMost). The lambdas need -> auto& to return the field itself; plain auto would return a copy and
// the value would be lost.
const std::vector<ValueFlag>& ValueFlags() {
  static const std::vector<ValueFlag> flags = {
      {"--races", "a whole number of races, 1 or more", NumberInto(1LL, kMost, [](CommandLine& c) -> auto& { return c.races; })},
      {"--level", "a level number from 0 to 100000", NumberInto(0, 100000, [](CommandLine& c) -> auto& { return c.level; })},
      {"--frames", "a whole number of frames, 1 or more",
       NumberInto(1LL, kMost, [](CommandLine& c) -> auto& { return c.app.frames; })},
      {"--seed", "a whole number from 0 to 18446744073709551615",
       NumberInto(std::uint64_t{0}, kMostSeed, [](CommandLine& c) -> auto& { return c.seed; })},
      {"--width", "a size in pixels from 64 to 8192", NumberInto(64, 8192, [](CommandLine& c) -> auto& { return c.app.width; })},
      {"--height", "a size in pixels from 64 to 8192", NumberInto(64, 8192, [](CommandLine& c) -> auto& { return c.app.height; })},
      {"--data-dir", "a folder", PathInto([](CommandLine& c) -> auto& { return c.dataDir; })},
      {"--assets", "a folder", PathInto([](CommandLine& c) -> auto& { return c.assetDir; })},
      {"--screenshot", "a PNG file path", PathInto([](CommandLine& c) -> auto& { return c.app.screenshotPath; })},
      {"--shot-at", "a moment name", ReadShotMoment},
      {"--shot-after", "a whole number of frames, 0 or more",
       NumberInto(0LL, kMost, [](CommandLine& c) -> auto& { return c.shotAfter; })},
      {"--cohort", "a cohort name",
       [](const std::string&, const char*, const std::string& v, CommandLine& cl, std::string&) {
         // Refuses nothing itself; the text has already passed the check in FlagValue.
         cl.cohort = v;
         return true;
       }},
      {"--ads", "always, never or decline", ReadAds},
  };
  return flags;
}

// Returns null for an unknown flag, which ParseCommandLine reports.
const ValueFlag* FindValueFlag(const std::string& a) {
  for (const ValueFlag& f : ValueFlags())
    if (a == f.name) return &f;
  return nullptr;
}

/// The checks between flags, once all are read.
bool FlagsAgree(const CommandLine& cl, std::string& error) {
  // A fresh start must never run over the player's own progress.
  if (cl.level && cl.dataDir.empty())
    error = "--level starts a fresh data folder: give one with --data-dir (a new or empty folder)";
  else if (!cl.shotAt.empty() && cl.app.screenshotPath.empty())
    error = "--shot-at names the moment of a screenshot: give the file with --screenshot";
  else if (cl.app.headless && !cl.app.screenshotPath.empty())
    error = "--screenshot needs a renderer: use it with --offscreen or a window, not with --headless";
  else
    return true;
  // Reached only after a branch above has set the error; the first conflict found is the one
  // reported.
  return false;
}
}  // namespace

std::string CommandLineHelp() {
  std::ostringstream os;
  os << "ramkart: a kart racing game\n\nusage: ramkart [flags]\n\n";
  for (const FlagHelp& f : kFlags) {
    std::string left = f.flag;
    // Pads to 20 columns so the texts line up: "--seed N" has 8 characters and gets 12 spaces. A
    // flag text longer than 20 would be cut.
    left.resize(20, ' ');
    os << "  " << left << f.text << "\n";
  }
  return os.str();
}

// Every element is treated as a flag, so the program's name must be left out of args. When a value
// flag is repeated, the last value wins. --help does not end the parsing, so a later mistake still
// fails the whole line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the flag's name while FlagValue moves i on to the value.
    const std::string& a = args[i];
    if (SetSwitch(a, cl)) continue;
    const ValueFlag* flag = FindValueFlag(a);
    if (!flag) {
      error = "unknown flag \"" + Shown(a) + "\": expected one of the flags listed by --help";
      return std::nullopt;
    }
    const std::optional<std::string> v = FlagValue(args, i, a, flag->what, error);
    if (!v || !flag->read(a, flag->what, *v, cl, error)) return std::nullopt;
  }
  // Runs after the loop so that the order of flags does not matter: --level may stand before or
  // after --data-dir.
  if (!FlagsAgree(cl, error)) return std::nullopt;
  return cl;
}

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the result would be a relative
  // path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "ramkart";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "ramkart";
  // Last resort when neither variable is usable: a folder under the current directory.
  return std::filesystem::current_path() / "ramkart-data";
}

}  // namespace game
