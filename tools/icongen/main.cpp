// icongen: draws the HUD's item icons as 128 x 128 PNGs with soft edges on a clear background:
// Speed.png (a lightning bolt) and Rocket.png (a rocket climbing to the right). Usage:
// icongen <folder> writes them; icongen --check <folder> exits 1 when a file there differs from
// what would be written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Data.h"
#include "engine/render/Image.h"
#include "tools/common/SpriteTool.h"

namespace {

constexpr int kSize = 128;
constexpr int kSamples = 4;  // per axis, per pixel

struct Rgba {
  float r, g, b, a;
};

constexpr Rgba Hex(unsigned v, float a = 1.0f) {
  return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
          static_cast<float>(v & 0xFF) / 255.0f, a};
}
constexpr Rgba kClear{0, 0, 0, 0};

/// An icon as a colour at every point: x from the left, y from the top, both 0..128.
using Design = std::function<Rgba(float x, float y)>;
using Shape = std::function<bool(float x, float y)>;

Design Over(Design base, Shape inside, Rgba top) {
  return [=](float x, float y) { return inside(x, y) ? top : base(x, y); };
}

Shape Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

/// Inside a polygon (even-odd rule), points as x0, y0, x1, y1, ...
Shape Polygon(std::vector<float> pts) {
  return [pts = std::move(pts)](float x, float y) {
    bool in = false;
    const std::size_t n = pts.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

/// A shape turned by `degrees` about (cx, cy).
Shape Turned(Shape s, float cx, float cy, float degrees) {
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), si = std::sin(a);
  return [=](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    return s(cx + dx * c + dy * si, cy - dx * si + dy * c);
  };
}

/// The round badge every icon sits on: a dark ring around a coloured face.
Design Badge(Rgba face) {
  return Over(Over([](float, float) { return kClear; }, Disc(64, 64, 60), Hex(0x1E2230)), Disc(64, 64, 53), face);
}

Design Speed() {
  Design d = Badge(Hex(0x2F7BEA));
  const Shape bolt = Polygon({74, 14, 34, 70, 60, 70, 50, 114, 94, 52, 67, 52, 82, 14});
  const Shape shadow = [bolt](float x, float y) { return bolt(x - 3, y - 3); };
  d = Over(d, shadow, Hex(0x15336B, 0.85f));
  d = Over(d, bolt, Hex(0xFFD23F));
  return d;
}

Design Rocket() {
  Design d = Badge(Hex(0xF08A24));
  // Drawn pointing up, then turned to climb to the right.
  const Shape body = [](float x, float y) {
    const float half = 13.0f;
    if (y < 26 || y > 88) return false;
    if (y < 50) {  // the nose narrows to a point
      const float t = (y - 26) / 24.0f;
      return std::abs(x - 64) <= half * std::sqrt(t);
    }
    return std::abs(x - 64) <= half;
  };
  const Shape fins = Polygon({51, 70, 36, 96, 51, 90, 77, 90, 92, 96, 77, 70});
  const Shape window = Disc(64, 58, 6.5f);
  const Shape flame = Polygon({54, 90, 64, 116, 74, 90});
  const Shape core = Polygon({59, 90, 64, 106, 69, 90});
  d = Over(d, Turned(flame, 64, 64, 40), Hex(0xFFE066));
  d = Over(d, Turned(core, 64, 64, 40), Hex(0xFFFFFF));
  d = Over(d, Turned(fins, 64, 64, 40), Hex(0xB3161C));
  d = Over(d, Turned(body, 64, 64, 40), Hex(0xF4F4F4));
  d = Over(d, Turned(window, 64, 64, 40), Hex(0x2F7BEA));
  return d;
}

struct Icon {
  const char* name;
  Design design;
};

/// RGBA rows top first, each pixel the average of its samples (alpha-weighted colour).
std::vector<unsigned char> Render(const Design& d) {
  std::vector<unsigned char> px(static_cast<std::size_t>(kSize * kSize * 4));
  auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba c = d(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      unsigned char* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
      const float n = static_cast<float>(kSamples * kSamples);
      p[0] = a > 0.0f ? byte(r / a) : 0;
      p[1] = a > 0.0f ? byte(g / a) : 0;
      p[2] = a > 0.0f ? byte(b / a) : 0;
      p[3] = byte(a / n);
    }
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  const std::array<Icon, 2> icons{{{"Speed", Speed()}, {"Rocket", Rocket()}}};
  return tools::RunSpriteTool(argc, argv, "icongen", "icons", "icons", [&] {
    std::vector<tools::Sprite> sprites;
    for (const Icon& icon : icons) sprites.push_back({icon.name, rk::Image(kSize, kSize, Render(icon.design))});
    return sprites;
  });
}
