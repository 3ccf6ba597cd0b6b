#pragma once
/// SIGINT and SIGTERM as a polite request to stop.
///
/// While a StopSignals object lives, either signal only raises a flag; the frame loops and the
/// start-up steps look at StopRequested() and end cleanly, saving what they hold. A second signal
/// while the first is still pending ends the process at once, the way the default action would.
#include "engine/core/NonCopyable.h"

namespace rk {

class StopSignals : NonCopyable {
 public:
  /// Installs the handlers (nested guards share one installation).
  StopSignals();
  /// Puts back the handlers that were there before the outermost guard.
  ~StopSignals();
};

/// True once SIGINT or SIGTERM arrived under a StopSignals guard.
[[nodiscard]] bool StopRequested();
/// The signal that asked to stop (0 for none).
[[nodiscard]] int StopSignal();

}  // namespace rk
