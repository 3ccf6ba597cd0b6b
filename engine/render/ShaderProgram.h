#pragma once
/// A linked GL program built from vertex and fragment sources with a list of #defines.
///
/// Sources are written in the GLSL ES 3.00 subset; the version line is added here, so a phone
/// port only changes kVersionHeader.
#include <array>
#include <cstdint>
#include <string>

namespace rk {

/// Uniforms the renderer's shaders use; looked up once at link time.
enum class Uniform : std::uint8_t {
  ViewProj, CameraPos, CameraRight, CameraUp, Model, Color, Emission, TexTransform, Texture,
  SunDir, SunColor, Ambient, FogColor, FogParams,
  SkyInvViewProj, SkyTop, SkyHorizon, SkyBottom, SkyParams, StarColor, Lit, VertexColor, Additive,
  Count
};

class ShaderProgram {
 public:
#ifdef __EMSCRIPTEN__
  static constexpr const char* kVersionHeader = "#version 300 es\n";  // WebGL 2
#else
  static constexpr const char* kVersionHeader = "#version 330 core\n";
#endif

  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// Compiles and links; false with the compiler's log in error() on failure.
  bool Build(const std::string& defines, const char* vertexSource, const char* fragmentSource);
  void Release();

  [[nodiscard]] unsigned handle() const { return program_; }
  [[nodiscard]] int location(Uniform u) const { return locations_[static_cast<std::size_t>(u)]; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  unsigned program_ = 0;
  std::uint64_t generation_ = 0;
  std::array<int, static_cast<std::size_t>(Uniform::Count)> locations_{};
  std::string error_;
};

}  // namespace rk
