#pragma once
/// GLSL of the renderer's shaders, in the GLSL ES 3.00 subset (ShaderProgram adds the version).
///
/// Lighting and fog are worked out per vertex: the look is flat-shaded low poly, where per-pixel
/// lighting would cost a software rasteriser a lot for no visible gain.
///
/// Lit or unlit, vertex colours, fog and additive blending are uniforms rather than compiled
/// variants: every variant is a program the driver compiles and keeps (a software rasteriser
/// keeps megabytes of compiled code for each, and more for every blend and depth state it meets),
/// and these choices cost a few operations a vertex (a pixel, for additive) either way. Only a
/// texture, which costs a sample a pixel, and a sky's stars, which cost
/// a software rasteriser their whole grid search on every sky pixel even when there are none
/// (both sides of a branch run), make variants.

namespace rk::shaders {

// Shared by every vertex shader: 1 = clear, 0 = all fog. One formula for every fog mode and for
// none, with no branch: clamp(a d + b, 0, 1) * 2^-(c d + e d^2), uFogParams = (a, b, c, e).
// Linear fog is the clamp (c = e = 0), exponential the 2^-(c d), squared the 2^-(e d^2); no fog
// is a = c = e = 0, b = 1.
#define RK_FOG_FUNCTION                                                            \
  "uniform vec4 uFogParams;\n"                                                     \
  "float FogFactor(float d) {\n"                                                   \
  "  return clamp(uFogParams.x * d + uFogParams.y, 0.0, 1.0) * exp2(-(uFogParams.z + uFogParams.w * d) * d);\n" \
  "}\n"

inline constexpr const char* kMeshVertex = RK_FOG_FUNCTION R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uColor;
uniform float uEmission;
uniform vec4 uTexTransform;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uLit;          // 1: sun and ambient light; 0: the flat colour
uniform float uVertexColor;  // 1: times the mesh's vertex colours
uniform vec3 uFogColor;
out vec4 vColor;
#ifdef TEXTURE
out vec2 vUv;
out float vFog;
#endif
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec4 c = uColor * aTint * mix(vec4(1.0), aColor, uVertexColor);
  // Normals go through the cofactor matrix of the model's 3x3 part (the inverse transpose up
  // to scale), so stretched boxes still light correctly; mirrored objects flip it back.
  mat3 m = mat3(model);
  vec3 n = cross(m[1], m[2]) * aNormal.x + cross(m[2], m[0]) * aNormal.y + cross(m[0], m[1]) * aNormal.z;
  n = normalize(n * sign(dot(m[0], cross(m[1], m[2]))));
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 light = uAmbient + uSunColor * ndl + vec3(uEmission);
  c.rgb *= uLit > 0.5 ? light : vec3(1.0);  // a choice, not a blend: an unlit mesh needs no normals
  float fog = FogFactor(distance(world.xyz, uCameraPos));
#ifdef TEXTURE
  vColor = c;
  vUv = aUv * uTexTransform.xy + uTexTransform.zw;
  vFog = fog;
#else
  // Without a texture the fog is mixed in here: across a face of one colour (the flat-shaded
  // look) that is the same as mixing per pixel, for one value fewer to carry to every pixel.
  vColor = vec4(mix(uFogColor, c.rgb, fog), c.a);
#endif
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec4 vColor;
#ifdef TEXTURE
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURE
  c *= texture(uTexture, vUv);
  c.rgb = mix(uFogColor, c.rgb, vFog);
#endif
  fragColor = c;
}
)";

// A full-screen triangle at the far plane; the view direction is interpolated per pixel.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uSkyInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 1.0, 1.0);
  vDir = (uSkyInvViewProj * vec4(p, 1.0, 1.0)).xyz;
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
uniform vec4 uSkyBottom;
uniform vec4 uSkyParams;  // exponent, star density, star size, fog blend
uniform vec3 uStarColor;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
float Hash(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
  vec3 d = normalize(vDir);
  float y = d.y;
  // One curve each way from the horizon; one pow, since both sides of a choice are worked out.
  bool up = y >= 0.0;
  vec3 c = mix(uSkyHorizon.rgb, up ? uSkyTop.rgb : uSkyBottom.rgb, pow(up ? y : min(-y * 4.0, 1.0), uSkyParams.x));
#ifdef STARS
  if (y > 0.0) {
    vec3 p = d * 80.0;
    vec3 cell = floor(p);
    if (Hash(cell) > 1.0 - uSkyParams.y) {
      vec3 jitter = vec3(Hash(cell + 7.1), Hash(cell + 3.7), Hash(cell + 1.3)) - 0.5;
      vec3 centre = cell + 0.5 + jitter * (1.0 - 2.0 * uSkyParams.z);
      float star = 1.0 - smoothstep(uSkyParams.z * 0.35, uSkyParams.z, length(p - centre));
      c = mix(c, uStarColor, star * smoothstep(0.0, 0.15, y));
    }
  }
#endif
  // With fog on, the band around the horizon melts into the fog colour so far objects fade
  // into the sky instead of standing against it.
  c = mix(c, uFogColor, uSkyParams.w * (1.0 - smoothstep(0.0, 0.2, abs(y))));
  fragColor = vec4(c, 1.0);
}
)";

// Billboards: a unit quad per particle, turned to the camera or stretched along the velocity.
inline constexpr const char* kParticleVertex = RK_FOG_FUNCTION R"(
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 aPosSize;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aVelLength;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec4 vColor;
out vec2 vUv;
out float vFog;
void main() {
  vec3 centre = (uModel * vec4(aPosSize.xyz, 1.0)).xyz;
  float size = aPosSize.w;
  vec3 world;
  if (aVelLength.w > 0.0) {
    vec3 vel = mat3(uModel) * aVelLength.xyz;
    float speed = length(vel);
    vec3 axis = speed > 1e-5 ? vel / speed : uCameraUp;
    vec3 side = cross(axis, uCameraPos - centre);
    side = dot(side, side) > 1e-10 ? normalize(side) : uCameraRight;
    world = centre + side * (aCorner.x * 0.5 * size) + axis * ((aCorner.y - 1.0) * 0.5 * aVelLength.w);
  } else {
    world = centre + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * size);
  }
  gl_Position = uViewProj * vec4(world, 1.0);
  vColor = aColor;
  vUv = aCorner * 0.5 + 0.5;
  vFog = FogFactor(distance(world, uCameraPos));
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform float uAdditive;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURE
  c *= texture(uTexture, vUv);
#else
  float r = length(vUv * 2.0 - 1.0);
  c.a *= 1.0 - smoothstep(0.35, 1.0, r);
#endif
  // Additive light fades into the fog by growing dim; blended, it takes on the fog's colour.
  c.rgb = mix(mix(uFogColor, c.rgb, vFog), c.rgb * (c.a * vFog), uAdditive);
  fragColor = c;
}
)";

// Blob shadows: a disc lying on the ground, dark in the middle, fading at the rim.
inline constexpr const char* kShadowVertex = RK_FOG_FUNCTION R"(
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 aCentreRadius;
layout(location = 5) in vec4 aNormalOpacity;
layout(location = 6) in vec4 aSoftness;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec2 vUv;
out float vAlpha;
out float vSoftness;
void main() {
  vec3 n = normalize(aNormalOpacity.xyz);
  vec3 t = normalize(cross(abs(n.z) < 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0), n));
  vec3 b = cross(n, t);
  vec3 world = aCentreRadius.xyz + n * 0.03 + (t * aCorner.x + b * aCorner.y) * aCentreRadius.w;
  gl_Position = uViewProj * vec4(world, 1.0);
  vUv = aCorner;
  vAlpha = aNormalOpacity.w * FogFactor(distance(world, uCameraPos));
  vSoftness = aSoftness.x;
}
)";

// vUv runs from -1 to 1 across the quad, so r is 1 at the rim and the corners beyond it are clear.
// A softness of 0.4 keeps full darkness out to r = 0.6 and has half left at 0.8. Softness must be
// above 0, as smoothstep is undefined when its two edges meet. Fog has already lowered vAlpha, so
// a distant shadow thins out and needs no fog colour.
inline constexpr const char* kShadowFragment = R"(
in vec2 vUv;
in float vAlpha;
in float vSoftness;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vUv);
  float a = vAlpha * (1.0 - smoothstep(1.0 - vSoftness, 1.0, r));
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Trail ribbons, built on the CPU each frame.
inline constexpr const char* kTrailVertex = RK_FOG_FUNCTION R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uColor;
out vec4 vColor;
out vec2 vUv;
out float vFog;
void main() {
  gl_Position = uViewProj * vec4(aPosition, 1.0);
  vColor = aColor * uColor;
  vUv = aUv;
  vFog = FogFactor(distance(aPosition, uCameraPos));
}
)";

inline constexpr const char* kTrailFragment = R"(
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform float uAdditive;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURE
  c *= texture(uTexture, vUv);
#endif
  // Additive light fades into the fog by growing dim; blended, it takes on the fog's colour.
  c.rgb = mix(mix(uFogColor, c.rgb, vFog), c.rgb * (c.a * vFog), uAdditive);
  fragColor = c;
}
)";

#undef RK_FOG_FUNCTION

}  // namespace rk::shaders
