#pragma once
/// Around the single-file libraries compiled into the engine (stb's image, font and Vorbis
/// decoders): their own code is not held to our warnings.
///
///   RK_FOREIGN_CODE_BEGIN
///   #include <stb/stb_vorbis.h>
///   RK_FOREIGN_CODE_END

#if defined(__clang__)
#define RK_FOREIGN_CODE_BEGIN                                          \
  _Pragma("clang diagnostic push")                                    \
  _Pragma("clang diagnostic ignored \"-Wunused-function\"")           \
  _Pragma("clang diagnostic ignored \"-Wunused-parameter\"")          \
  _Pragma("clang diagnostic ignored \"-Wunused-value\"")              \
  _Pragma("clang diagnostic ignored \"-Wmissing-field-initializers\"") \
  _Pragma("clang diagnostic ignored \"-Wsign-compare\"")              \
  _Pragma("clang diagnostic ignored \"-Wcast-qual\"")                 \
  _Pragma("clang diagnostic ignored \"-Wimplicit-fallthrough\"")      \
  _Pragma("clang diagnostic ignored \"-Wshadow\"")                    \
  _Pragma("clang diagnostic ignored \"-Wpedantic\"")
// Restores the warning state saved by the matching push. Without it the suppressions would carry
// on into whatever code follows the include.
#define RK_FOREIGN_CODE_END _Pragma("clang diagnostic pop")
#elif defined(__GNUC__)
// The list differs from Clang's: -Wmaybe-uninitialized is a GCC warning that Clang does not know.
#define RK_FOREIGN_CODE_BEGIN                                        \
  _Pragma("GCC diagnostic push")                                    \
  _Pragma("GCC diagnostic ignored \"-Wunused-function\"")           \
  _Pragma("GCC diagnostic ignored \"-Wunused-parameter\"")          \
  _Pragma("GCC diagnostic ignored \"-Wunused-value\"")              \
  _Pragma("GCC diagnostic ignored \"-Wmissing-field-initializers\"") \
  _Pragma("GCC diagnostic ignored \"-Wsign-compare\"")              \
  _Pragma("GCC diagnostic ignored \"-Wimplicit-fallthrough\"")      \
  _Pragma("GCC diagnostic ignored \"-Wshadow\"")                    \
  _Pragma("GCC diagnostic ignored \"-Wpedantic\"")                  \
  _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define RK_FOREIGN_CODE_END _Pragma("GCC diagnostic pop")
#else
#define RK_FOREIGN_CODE_BEGIN
#define RK_FOREIGN_CODE_END
#endif
