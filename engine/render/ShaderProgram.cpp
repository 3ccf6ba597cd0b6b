/*
 * Turns a pair of GLSL sources into a linked GL program and looks up its uniform locations once,
 * so that draws index an array instead of searching by name. Build drops any earlier program,
 * compiles both stages, links them and fills the table; a failure at any stage leaves no program
 * and puts the driver's log in error_.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/render/GlApi.h"

#include <vector>

#include "engine/render/GpuContext.h"

namespace rk {

namespace {

// Must keep the order of the Uniform enum, since location() indexes by enum value; the assert
// below checks the count, not the order.
constexpr const char* kUniformNames[] = {
    "uViewProj", "uCameraPos", "uCameraRight", "uCameraUp", "uModel", "uColor", "uEmission", "uTexTransform",
    "uTexture", "uSunDir", "uSunColor", "uAmbient", "uFogColor", "uFogParams", "uSkyInvViewProj", "uSkyTop",
    "uSkyHorizon", "uSkyBottom", "uSkyParams", "uStarColor", "uLit", "uVertexColor", "uAdditive"};
static_assert(std::size(kUniformNames) == static_cast<std::size_t>(Uniform::Count));

/// Whether a shader compiled or a program linked; when not, the driver's log after `what`.
/// `getiv` and `getLog` are the shader or the program calls.
template <typename GetIv, typename GetLog>
bool Succeeded(GLuint object, GLenum status, GetIv getiv, GetLog getLog, const char* what, std::string& error) {
  GLint ok = 0;
  getiv(object, status, &ok);
  if (ok) return true;
  GLint len = 0;
  getiv(object, GL_INFO_LOG_LENGTH, &len);
  // At least one zeroed char, so an empty log still reads as a terminated string.
  std::vector<char> log(static_cast<std::size_t>(std::max(len, 1)));
  getLog(object, len, nullptr, log.data());
  error = std::string(what) + log.data();
  return false;
}

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  const GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  if (!Succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
                 type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ", error)) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
  // A handle from a context that is gone is just forgotten, not deleted.
  if (program_ && GpuContext::Owns(generation_)) glDeleteProgram(program_);
  program_ = 0;
  generation_ = 0;
}

bool ShaderProgram::Build(const std::string& defines, const char* vertexSource, const char* fragmentSource) {
  Release();
  // GLSL wants #version first, so the defines follow it.
  const std::string head = std::string(kVersionHeader) + "precision highp float;\n" + defines;
  const GLuint vs = Compile(GL_VERTEX_SHADER, head + vertexSource, error_);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragmentSource, error_);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  generation_ = GpuContext::generation();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion here and go with the program, so a failed link
  // needs just Release().
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!Succeeded(program_, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link: ", error_)) {
    Release();
    return false;
  }
  // A uniform this variant lacks gets -1, which glUniform calls ignore.
  for (std::size_t i = 0; i < locations_.size(); ++i) locations_[i] = glGetUniformLocation(program_, kUniformNames[i]);
  // glUniform1i acts on the program in use; afterwards none is bound, so a caller's cached binding
  // no longer holds.
  glUseProgram(program_);
  if (location(Uniform::Texture) >= 0) glUniform1i(location(Uniform::Texture), 0);
  glUseProgram(0);
  return true;
}

}  // namespace rk
