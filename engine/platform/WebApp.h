#pragma once
/// The browser app (Emscripten): a WebGL 2 context on the page's canvas, the canvas's mouse,
/// touch and key events, and the engine's frames run from the browser's animation-frame
/// callback with the renderer on. The browser owns the loop, so Start hands the engine over and
/// returns at once; the run ends when options.frames have run or the engine asks to quit.
///
/// The data folder is kept in the browser's IndexedDB by the page (see web/pre.js); the app
/// writes it back after every save of the preference store, when the page is hidden and when
/// it is left.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/AppOptions.h"

namespace rk {

class WebApp {
 public:
  /// Opens the context and starts the frames. Returns 0 when they run (the status of the run is
  /// reported to the page when it ends, see ReportEnd), or 1 when there is no WebGL 2 context
  /// (the reason printed on standard error and shown on the page).
  static int Start(std::unique_ptr<Engine> engine, const AppOptions& options);
  /// True while Start's frames run.
  [[nodiscard]] static bool running();
  /// Tells the page the run ended with this exit status (Module.ramkartEnded, if the page has
  /// one); only the first call of a page load does.
  static void ReportEnd(int status, const std::string& message = {});
  /// The page address's query string ("?autoplay&seed=7"), empty outside a page.
  [[nodiscard]] static std::string PageQuery();
  /// Writes the data folder back to IndexedDB (the page coalesces overlapping writes).
  static void SyncStorage();
};

}  // namespace rk
