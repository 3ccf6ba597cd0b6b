/*
 * Handlers for SIGINT and SIGTERM record the signal number in a flag that StopRequested() polls,
 * while a count of live guards decides when they are installed and removed.
 */
#include "engine/platform/Signals.h"

#include <signal.h>

#include <csignal>

namespace rk {

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
int gInstalls = 0;
struct sigaction gOldInt {}, gOldTerm {};

extern "C" void OnStopSignal(int signo) {
  if (gStopSignal != 0) {
    // Asked twice: whatever is taking so long, stop now.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    ::raise(signo);
    // signo stays blocked while its own handler runs, so the raised signal takes effect once this
    // returns.
    return;
  }
  gStopSignal = signo;
}
}  // namespace

StopSignals::StopSignals() {
  if (gInstalls++ > 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // Restartable system calls interrupted by the signal resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &gOldInt);
  ::sigaction(SIGTERM, &sa, &gOldTerm);
}

StopSignals::~StopSignals() {
  if (--gInstalls > 0) return;
  ::sigaction(SIGINT, &gOldInt, nullptr);
  ::sigaction(SIGTERM, &gOldTerm, nullptr);
}

bool StopRequested() { return gStopSignal != 0; }
int StopSignal() { return gStopSignal; }

}  // namespace rk
