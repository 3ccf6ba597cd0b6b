/*
 * Finds a face for characters by walking an installed list, and loads or fetches a face's file the
 * first time it is needed. FaceFor starts that work, Arrived records how it ended, and
 * Font::FacesChanged is then called so that text can ask again. On the web a script does the
 * fetching and reports back through rk_web_font_arrived. The whole state sits in one object that
 * Install replaces and Uninstall drops; it has no lock, so the calls belong on one thread.
 */
#include "engine/ui/OnDemandFaces.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rk {
namespace {

// A file goes from NotAsked to OnItsWay and ends as Ready or Failed. Both ends last until the next
// Install, so a failed file is not asked for again.
enum class FileState { NotAsked, OnItsWay, Ready, Failed };

// The font is set only in the Ready state.
struct FileEntry {
  FileState state = FileState::NotAsked;
  FontPtr font;
};

// Files are keyed by name, so a face that uses one file for bold and regular, or two faces that
// name the same file, share one fetch and one font.
struct Installed {
  std::vector<OnDemandFace> faces;
  std::filesystem::path folder;
  OnDemandFaces::Fetch fetch;
  std::map<std::string, FileEntry> files;
};

// Built on first use, and null until Install and again after Uninstall.
std::unique_ptr<Installed>& Current() {
  static std::unique_ptr<Installed> current;
  return current;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// The script below spells this folder out again; the two must stay the same, or fetched files land
// where FaceFor does not look.
constexpr const char* kWebFolder = "/assets/fonts";

// Fetches fonts/NAME beside the page into the file system's font folder (the service worker
// keeps it for offline starts), then tells the text.
EM_JS(void, rk_web_fetch_font, (const char* name), {
  var file = UTF8ToString(name);
  var told = function (ok) {
    // The answer waits for a later turn of the event loop, so even an immediate failure does not
    // enter Arrived while FaceFor is still inside its fetch call.
    setTimeout(function () { Module.ccall('rk_web_font_arrived', null, ['string', 'number'], [file, ok]); }, 0);
  };
  if (typeof fetch !== 'function') {  // under Node: nowhere to fetch from
    told(0);
    return;
  }
  fetch('fonts/' + encodeURIComponent(file))
    .then(function (r) { if (!r.ok) throw new Error('HTTP ' + r.status); return r.arrayBuffer(); })
    .then(function (bytes) {
      FS.mkdirTree('/assets/fonts');
      FS.writeFile('/assets/fonts/' + file, new Uint8Array(bytes));
      told(1);
    })
    .catch(function (e) {
      console.warn('ramkart: cannot fetch the font ' + file + ' (' + e + '); names that need it show "?"');
      told(0);
    });
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rk_web_font_arrived(const char* name, int ok) {
  OnDemandFaces::Arrived(name, ok != 0);
}

/// How many glyphs of a line the bold UI face draws as the stand-in: -1 while a face it needs is
/// on its way (the browser test asks this of names in other scripts).
extern "C" EMSCRIPTEN_KEEPALIVE int rk_web_glyphs_missing(const char* utf8) {
  const std::string text = utf8;
  std::u32string line;
  for (std::size_t pos = 0; pos < text.size();) line.push_back(utf8::Next(text, pos));
  std::vector<Font::ShapedGlyph> glyphs;
  const FontPtr font = Font::DefaultBold();
  font->Shape(line, glyphs);
  // Asked after shaping, so that a fetch set off by the shaping is counted.
  if (OnDemandFaces::pending() > 0) return -1;
  int missing = 0;
  // Glyph 0 counts as missing, and so does a question mark that the line did not contain: a typed
  // "?" is not counted.
  for (const Font::ShapedGlyph& g : glyphs)
    missing += g.index == 0 || (g.font && g.index == g.font->GlyphIndex(U'?') && line[g.cluster] != U'?') ? 1 : 0;
  return missing;
}
#endif

void OnDemandFaces::InstallShipped() {
#ifdef __EMSCRIPTEN__
  // The static runs the lambda on the first call only. A missing or bad index also counts as done
  // and is not tried again.
  static const bool done = [] {
    const std::filesystem::path index = std::filesystem::path(kWebFolder) / "index.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(index, ec)) return true;
    try {
      Install(Parse(ReadDataFile(index, kMaxAssetFileBytes, "the font index"), index.string()), kWebFolder,
              [](const std::string& file) { rk_web_fetch_font(file.c_str()); });
    } catch (const DataError& e) {
      // Without the index, names in other scripts show "?"; the game itself is unharmed.
      emscripten_log(EM_LOG_WARN, "ramkart: %s", e.what());
    }
    return true;
  }();
  (void)done;
#endif
}

bool OnDemandFace::Covers(char32_t cp) const {
  // Finds the first range that starts after cp, so only the range before it can hold cp. With
  // ranges 10 to 20 and 30 to 40, 25 lands on the second, and the first ends at 20, so the answer
  // is no. Landing on the first range means cp lies before them all.
  auto it = std::upper_bound(covers.begin(), covers.end(), cp,
                             [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
  return it != covers.begin() && cp <= std::prev(it)->second;
}

std::vector<OnDemandFace> OnDemandFaces::Parse(std::string_view json, const std::string& source) {
  // With exceptions off, malformed JSON comes back as a discarded value, which the next line turns
  // into a DataError.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw DataError(source + ": expected a JSON object");
  const auto faces = doc.find("faces");
  if (faces == doc.end() || !faces->is_array()) throw DataError(source + ": faces: expected an array of faces");
  std::vector<OnDemandFace> out;
  for (std::size_t i = 0; i < faces->size(); ++i) {
    const nlohmann::json& f = (*faces)[i];
    const std::string where = source + ": faces[" + std::to_string(i) + "]";
    if (!f.is_object()) throw DataError(where + ": expected an object");
    OnDemandFace face;
    for (auto [key, member] : {std::pair{"bold", &face.bold}, std::pair{"regular", &face.regular}}) {
      const auto v = f.find(key);
      if (v == f.end() || !v->is_string() || v->get<std::string>().empty())
        throw DataError(where + "." + key + ": expected a font file name");
      *member = v->get<std::string>();
      // Only a plain name: the index must not reach outside its folder.
      if (member->find('/') != std::string::npos || member->find('\\') != std::string::npos || *member == "." ||
          *member == "..")
        throw DataError(where + "." + key + ": expected a file name without a folder, got \"" + *member + "\"");
    }
    const auto covers = f.find("covers");
    if (covers == f.end() || !covers->is_array()) throw DataError(where + ".covers: expected [[first, last], ...]");
    char32_t last = 0;
    for (std::size_t r = 0; r < covers->size(); ++r) {
      const nlohmann::json& range = (*covers)[r];
      const std::string at = where + ".covers[" + std::to_string(r) + "]";
      if (!range.is_array() || range.size() != 2 || !range[0].is_number_unsigned() || !range[1].is_number_unsigned())
        throw DataError(at + ": expected [first, last] code points");
      // Read as 64 bits so the range check sees the full number; narrowed first, 2^32 + 65 would
      // pass as 65.
      const auto a = range[0].get<std::uint64_t>(), b = range[1].get<std::uint64_t>();
      // Covers searches by halves and needs sorted ranges that do not overlap. After 10 to 20, a
      // range from 20 is refused and one from 21 is accepted. The first range has no predecessor,
      // so it may start at 0.
      if (a > b || b > 0x10FFFF || (r > 0 && a <= last))
        throw DataError(at + ": expected ranges in order, within U+0000..U+10FFFF, first <= last");
      face.covers.emplace_back(static_cast<char32_t>(a), static_cast<char32_t>(b));
      last = static_cast<char32_t>(b);
    }
    out.push_back(std::move(face));
  }
  return out;
}

void OnDemandFaces::Install(std::vector<OnDemandFace> faces, std::filesystem::path folder, Fetch fetch) {
  auto next = std::make_unique<Installed>();
  next->faces = std::move(faces);
  next->folder = std::move(folder);
  next->fetch = std::move(fetch);
  Current() = std::move(next);
  Font::FacesChanged();
}

void OnDemandFaces::Uninstall() {
  Current().reset();
  Font::FacesChanged();
}

bool OnDemandFaces::installed() { return Current() != nullptr; }

int OnDemandFaces::pending() {
  if (!Current()) return 0;
  int n = 0;
  for (const auto& [name, entry] : Current()->files) n += entry.state == FileState::OnItsWay ? 1 : 0;
  return n;
}

void OnDemandFaces::Arrived(const std::string& file, bool ok) {
  if (!Current()) return;
  FileEntry& entry = Current()->files[file];
  // Drops an answer nobody waits for, such as a second one for the same file, or one asked for
  // before a new Install that has not asked again.
  if (entry.state != FileState::OnItsWay) return;
  // Failed until the load succeeds, so a throw from Font::Load leaves the right state behind.
  entry.state = FileState::Failed;
  if (ok) {
    try {
      entry.font = Font::Load(Current()->folder / file);
      entry.state = FileState::Ready;
    } catch (const DataError&) {
      // A face that cannot be read is passed over like one that never came.
    }
  }
  Font::FacesChanged();  // every text lays itself out again, with the new face
}

// The returned font is borrowed from its file entry; do not keep the pointer across Install or
// Uninstall, which drop the entries.
Font* OnDemandFaces::FaceFor(char32_t cp, bool bold, bool& waiting) {
  waiting = false;
  Installed* in = Current().get();
  if (!in) return nullptr;
  for (const OnDemandFace& face : in->faces) {
    if (!face.Covers(cp)) continue;
    const std::string& file = bold ? face.bold : face.regular;
    FileEntry& entry = in->files[file];
    if (entry.state == FileState::NotAsked) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(in->folder / file, ec)) {
        // Arrived accepts only files in this state, so it has to be set even though nothing is
        // fetched.
        entry.state = FileState::OnItsWay;
        Arrived(file, true);  // already here (fetched by an earlier visit, or shipped)
      } else {
        // Set before the call, so a fetch that answers at once through Arrived is accepted and the
        // checks below see its result.
        entry.state = FileState::OnItsWay;
        std::fprintf(stderr, "text: fetching the face %s for U+%04X\n", file.c_str(), static_cast<unsigned>(cp));
        in->fetch(file);
      }
    }
    // Stops here instead of trying later faces, which keeps the index's order of preference. A
    // failed file falls through to the next face.
    if (entry.state == FileState::OnItsWay) {
      waiting = true;
      return nullptr;
    }
    // The ranges are only the index's claim; a font that lacks the glyph is passed over.
    if (entry.state == FileState::Ready && entry.font->GlyphIndex(cp) != 0) return entry.font.get();
  }
  return nullptr;
}

}  // namespace rk
