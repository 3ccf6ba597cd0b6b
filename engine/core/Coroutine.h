#pragma once
/// The coroutine support library, wherever the standard library keeps it: <coroutine> in C++20
/// libraries, <experimental/coroutine> in the older libc++ the web toolchain ships. Routines use
/// rk::co:: so one implementation serves both builds.
#if __has_include(<coroutine>)
#include <coroutine>
namespace rk::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rk::co
#else
#include <experimental/coroutine>
namespace rk::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rk::co
#endif
