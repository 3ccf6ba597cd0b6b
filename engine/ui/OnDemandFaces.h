#pragma once
/// Faces the text fetches only when a character needs them (the web page ships small faces and
/// fetches a script's face the first time a typed name uses it).
///
/// An index (fonts/index.json, written by tools/webfonts) lists the faces in the order the text
/// tries them, each with the code points it covers. While a face is on its way, the characters
/// that wait for it are drawn as the stand-in and looked up again when it arrives: the arrival
/// bumps the atlas generation, so every text lays itself out anew.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rk {

class Font;

struct OnDemandFace {
  std::string bold;     ///< file name of the bold face, in the index's folder
  std::string regular;  ///< of the book face (the same file where the family has one)
  std::vector<std::pair<char32_t, char32_t>> covers;  ///< sorted ranges of code points, inclusive

  [[nodiscard]] bool Covers(char32_t cp) const;
};

class OnDemandFaces {
 public:
  /// Asks for a file of the index's folder; the answer comes through Arrived, maybe much later.
  using Fetch = std::function<void(const std::string& file)>;

  /// Reads an index; throws rk::DataError naming `source` and the field for bad data.
  [[nodiscard]] static std::vector<OnDemandFace> Parse(std::string_view json, const std::string& source);
  /// From now on characters the UI's faces lack are looked for in these faces, read from
  /// `folder` once `fetch` has put them there. Replaces what was installed before.
  static void Install(std::vector<OnDemandFace> faces, std::filesystem::path folder, Fetch fetch);
  static void Uninstall();
  /// The web page's faces: installs the index the build packed (fonts/index.json), once; on the
  /// desktop, whose system has every face, nothing.
  static void InstallShipped();
  [[nodiscard]] static bool installed();

  /// A fetch ended: the file is in the folder (ok) or will never be (the characters that waited
  /// for it go on to the next face that covers them).
  static void Arrived(const std::string& file, bool ok);

  /// The face among these that draws cp, loading or fetching faces in order as needed; nullptr
  /// when none does, with `waiting` set when one that may is still on its way.
  [[nodiscard]] static Font* FaceFor(char32_t cp, bool bold, bool& waiting);
  /// How many fetches are still on their way.
  [[nodiscard]] static int pending();
};

}  // namespace rk
