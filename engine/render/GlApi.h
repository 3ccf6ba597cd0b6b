#pragma once
/// The OpenGL entry points: libepoxy over desktop GL 3.3 core, the OpenGL ES 3.0 headers over
/// WebGL 2 in the browser. The renderer only uses what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
