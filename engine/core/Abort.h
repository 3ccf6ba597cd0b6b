#pragma once
/// Ends the process over a programming error that leaves nothing sensible to go on with, such as
/// a service used before it exists. Bad data and failed I/O are errors to report, not this.
#include <cstdio>
#include <cstdlib>

namespace rk {

/// Writes "ramkart: <message>" to stderr and aborts.
[[noreturn]] inline void Abort(const char* message) {
  std::fprintf(stderr, "ramkart: %s\n", message);
  std::abort();
}

/// `*p`; aborts with `message` when p is null.
template <typename T>
[[nodiscard]] T& DerefOrAbort(T* p, const char* message) {
  if (!p) Abort(message);
  return *p;
}

}  // namespace rk
