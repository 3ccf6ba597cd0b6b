/*
 * Builds materials, either directly from a colour or gradient or from a parsed data node. Each
 * factory starts from a default-constructed Material and overwrites only what it was given, so the
 * defaults in the class are also the defaults of the data format. The result is a fresh shared
 * object that the caller may change.
 */
#include "engine/render/Material.h"

#include "engine/core/Data.h"

namespace rk {

MaterialPtr Material::Lit(const Color& color) {
  auto m = std::make_shared<Material>();
  m->color = color;
  return m;
}

MaterialPtr Material::Unlit(const Color& color) {
  auto m = Lit(color);
  m->shading = Shading::Unlit;
  return m;
}

MaterialPtr Material::Sky(const SkyGradient& sky) {
  auto m = std::make_shared<Material>();
  m->shading = Shading::Sky;
  m->sky = sky;
  return m;
}

MaterialPtr Material::FromData(const DataNode& node, const std::filesystem::path& textureRoot) {
  auto m = std::make_shared<Material>();
  m->name = node.StringOr("name", "");
  const std::string shading = node.StringOr("shading", "lit");
  if (shading == "lit") m->shading = Shading::Lit;
  else if (shading == "unlit") m->shading = Shading::Unlit;
  else if (shading == "sky") m->shading = Shading::Sky;
  else node.Fail("\"lit\", \"unlit\" or \"sky\"", "shading");
  // The member's present value is passed as the fallback, so an absent field leaves the class
  // default in place.
  m->color = node.ColorOr("color", m->color);
  if (node.Has("texture")) {
    const std::filesystem::path file = node.AssetPath("texture", textureRoot);
    try {
      m->texture = Texture::LoadPng(file);
    } catch (const DataError&) {
      // Reports the load failure again through this node, so the error points at the material's
      // "texture" field and not just at the image.
      node.Fail("a readable PNG file (" + file.string() + ")", "texture");
    }
  }
  if (node.Has("textureScale")) m->textureScale = node.Vec2Field("textureScale", -1000.0f, 1000.0f);
  if (node.Has("textureOffset")) m->textureOffset = node.Vec2Field("textureOffset", -1000.0f, 1000.0f);
  m->vertexColors = node.BoolOr("vertexColors", m->vertexColors);
  m->transparent = node.BoolOr("transparent", m->transparent);
  m->doubleSided = node.BoolOr("doubleSided", m->doubleSided);
  if (node.Has("emission")) m->emission = node.Float("emission", 0.0f, 16.0f);
  // Read whatever the shading is; a partial block changes only the fields it names.
  if (auto sky = node.Optional("sky")) {
    SkyGradient& s = m->sky;
    s.top = sky->ColorOr("top", s.top);
    s.horizon = sky->ColorOr("horizon", s.horizon);
    s.bottom = sky->ColorOr("bottom", s.bottom);
    if (sky->Has("exponent")) s.exponent = sky->Float("exponent", 0.01f, 16.0f);
    if (sky->Has("starDensity")) s.starDensity = sky->Float("starDensity", 0.0f, 1.0f);
    if (sky->Has("starSize")) s.starSize = sky->Float("starSize", 0.0f, 0.5f);
    s.starColor = sky->ColorOr("starColor", s.starColor);
  }
  return m;
}

}  // namespace rk
