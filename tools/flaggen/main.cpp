// flaggen: draws simplified country flags (stripes, crosses, discs, stars) as 64 x 40 PNGs
// named by ISO 3166 code. Usage: flaggen <folder> writes them; flaggen --check <folder> exits 1
// when a file there differs from what would be written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// Each flag is a function from a point to a colour, built by wrapping one closure in another, so
// nothing is drawn while the table of flags is put together. Shape helpers answer whether a point
// lies inside, and the layering helper asks the newest layer first and falls through to what it
// covers, which makes the order of calls the painting order. The renderer then calls the finished
// function at sixteen points per pixel and averages them into bytes. The shared command-line
// runner receives the resulting images and either writes them or compares them.
constexpr int kWidth = 64;
constexpr int kHeight = 40;
// The check mode compares pixels for exact equality, so changing this, or any shape or colour
// below, means the PNGs must be written again.
constexpr int kSamples = 4;  // per axis, per pixel: smooth edges on discs, stars and diagonals

struct Rgb {
  float r, g, b;
};

// Takes 0xRRGGBB and gives channels in 0..1: 0xD52B1E becomes 213/255, 43/255, 30/255, about 0.84,
// 0.17, 0.12.
constexpr Rgb Hex(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
          static_cast<float>(v & 0xFF) / 255.0f};
}

// Colours shared by many flags.
constexpr Rgb kWhite = Hex(0xFFFFFF), kBlack = Hex(0x000000), kRed = Hex(0xD52B1E), kBlue = Hex(0x0039A6),
              kNavy = Hex(0x012169), kGreen = Hex(0x009246), kYellow = Hex(0xFFCD00), kGold = Hex(0xFFCE00);

/// A flag as a colour at every point: x from the hoist 0..64, y from the top 0..40.
using Design = std::function<Rgb(float x, float y)>;

Design Solid(Rgb c) {
  return [c](float, float) { return c; };
}

/// Stripes of the given relative sizes, top to bottom (or hoist to fly).
Design Stripes(std::vector<Rgb> colors, std::vector<float> weights, bool vertical) {
  // No weights means equal stripes. Otherwise there must be at least one weight per colour,
  // because the loop below indexes both lists with the same i.
  if (weights.empty()) weights.assign(colors.size(), 1.0f);
  float total = 0.0f;
  for (float w : weights) total += w;
  return [=](float x, float y) {
    // Turns the position into weight units, so weights need not add up to anything special. With
    // {2, 1, 1} the total is 4, and y = 25 gives t = 2.5: past the first edge at 2, before the
    // second at 3, so the middle colour.
    const float t = (vertical ? x / kWidth : y / kHeight) * total;
    float edge = 0.0f;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      edge += weights[i];
      if (t < edge) return colors[i];
    }
    // Catches a t that rounding leaves at or beyond the last edge; it needs at least one colour.
    return colors.back();
  };
}
Design H(std::vector<Rgb> c, std::vector<float> w = {}) { return Stripes(std::move(c), std::move(w), false); }
Design V(std::vector<Rgb> c, std::vector<float> w = {}) { return Stripes(std::move(c), std::move(w), true); }

/// Paints `top` wherever `inside` holds, over `base`.
Design Over(Design base, std::function<bool(float, float)> inside, Rgb top) {
  // The closure keeps its own copy of `base`, so `d = Over(d, ...)` nests the earlier design
  // instead of referring to itself.
  return [=](float x, float y) { return inside(x, y) ? top : base(x, y); };
}
// `top` gets the same flag coordinates as `base`, not ones relative to the region, so a pattern
// inside a canton is placed in whole-flag units.
Design Over(Design base, std::function<bool(float, float)> inside, Design top) {
  return [=](float x, float y) { return inside(x, y) ? top(x, y) : base(x, y); };
}

std::function<bool(float, float)> Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// The far edges are excluded, so boxes that share an edge never both claim a point on it.
std::function<bool(float, float)> Box(float x0, float y0, float x1, float y1) {
  return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
/// A cross of bars `w` wide centred at (cx, cy): Nordic crosses sit towards the hoist.
std::function<bool(float, float)> Cross(float cx, float cy, float w) {
  // The bars have no ends and run across the whole flag; a cross with short arms needs its own
  // test, as CH has.
  return [=](float x, float y) { return std::abs(x - cx) <= w * 0.5f || std::abs(y - cy) <= w * 0.5f; };
}
/// A five-pointed star with outer radius r, one point up.
std::function<bool(float, float)> Star(float cx, float cy, float r) {
  return [=](float x, float y) {
    std::array<float, 20> pts{};
    for (int i = 0; i < 10; ++i) {
      // Starts at minus a quarter turn, which is up because y grows downwards, and steps 36
      // degrees between outer and inner corners.
      const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
      // 0.382 is the inner-to-outer ratio of a regular pentagram, which keeps the edges of
      // opposite arms in line.
      const float rr = i % 2 == 0 ? r : r * 0.382f;
      pts[static_cast<std::size_t>(2 * i)] = cx + rr * std::cos(a);
      pts[static_cast<std::size_t>(2 * i + 1)] = cy + rr * std::sin(a);
    }
    bool in = false;
    // j trails i by one and starts at the last corner, so the first pass tests the edge that
    // closes the outline.
    for (int i = 0, j = 9; i < 10; j = i++) {
      const float xi = pts[static_cast<std::size_t>(2 * i)], yi = pts[static_cast<std::size_t>(2 * i + 1)];
      const float xj = pts[static_cast<std::size_t>(2 * j)], yj = pts[static_cast<std::size_t>(2 * j + 1)];
      // Even-odd rule: each edge crossed to the right of the point flips the answer. The first
      // test also rules out level edges, so the division never has yj equal to yi.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}
/// Within distance w/2 of the line through (x0, y0) and (x1, y1).
std::function<bool(float, float)> Band(float x0, float y0, float x1, float y1, float w) {
  return [=](float x, float y) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Cross product over length gives the distance to the endless line, not to the segment, so the
    // two points must differ.
    const float d = std::abs((x - x0) * dy - (y - y0) * dx) / std::sqrt(dx * dx + dy * dy);
    return d <= w * 0.5f;
  };
}

Design Nordic(Rgb bg, Rgb cross, float width = 6.0f) {
  return Over(Solid(bg), Cross(22.0f, 20.0f, width), cross);
}
// The 4.5 bar over the 9 bar leaves an outline 2.25 wide on each side.
Design Nordic(Rgb bg, Rgb outer, Rgb inner) {
  return Over(Nordic(bg, outer, 9.0f), Cross(22.0f, 20.0f, 4.5f), inner);
}

// Diagonals go down before the upright cross so that it covers them at the centre, and each white
// band precedes its narrower red one to leave a border.
Design UnionJack() {
  Design d = Solid(kNavy);
  d = Over(d, Band(0, 0, kWidth, kHeight, 8.0f), kWhite);
  d = Over(d, Band(0, kHeight, kWidth, 0, 8.0f), kWhite);
  d = Over(d, Band(0, 0, kWidth, kHeight, 2.5f), kRed);
  d = Over(d, Band(0, kHeight, kWidth, 0, 2.5f), kRed);
  d = Over(d, Cross(32.0f, 20.0f, 12.0f), kWhite);
  d = Over(d, Cross(32.0f, 20.0f, 7.0f), kRed);
  return d;
}

Design UnitedStates() {
  std::vector<Rgb> stripes;
  for (int i = 0; i < 13; ++i) stripes.push_back(i % 2 == 0 ? Hex(0xB22234) : kWhite);
  Design d = H(stripes);
  // The canton is seven stripes tall, about 21.5, so its lower edge meets a stripe boundary.
  const float cantonW = 26.0f, cantonH = 40.0f * 7.0f / 13.0f;
  auto stars = [=](float x, float y) {
    // A grid of small white dots standing in for the stars.
    const float gx = std::fmod(x, cantonW / 6.0f) - cantonW / 12.0f;
    // fmod repeats one cell across the canton and the subtraction puts zero at the cell's middle,
    // giving 6 by 5 dots.
    const float gy = std::fmod(y, cantonH / 5.0f) - cantonH / 10.0f;
    return gx * gx + gy * gy <= 0.85f * 0.85f;
  };
  return Over(d, Box(0, 0, cantonW, cantonH),
              Over(Solid(Hex(0x3C3B6E)), stars, kWhite));
}

struct Flag {
  const char* code;
  Design design;
};

std::vector<Flag> Flags() {
  std::vector<Flag> f;
  auto add = [&](const char* code, Design d) { f.push_back({code, std::move(d)}); };
  add("AR", Over(H({Hex(0x74ACDF), kWhite, Hex(0x74ACDF)}), Disc(32, 20, 4.5f), Hex(0xF6B40E)));
  add("AT", H({Hex(0xED2939), kWhite, Hex(0xED2939)}));
  add("BD", Over(Solid(Hex(0x006A4E)), Disc(29, 20, 11), Hex(0xF42A41)));
  add("BE", V({kBlack, Hex(0xFAE042), Hex(0xED2939)}));
  add("BG", H({kWhite, Hex(0x00966E), Hex(0xD62612)}));
  add("BR", Over(Over(Solid(Hex(0x009C3B)),
                      [](float x, float y) { return std::abs(x - 32) / 27.0f + std::abs(y - 20) / 16.0f <= 1.0f; },
                      Hex(0xFFDF00)),
                 Disc(32, 20, 8.5f), Hex(0x002776)));
  add("CA", Over(V({Hex(0xD80621), kWhite, Hex(0xD80621)}, {1, 2, 1}), Star(32, 20, 9), Hex(0xD80621)));
  add("CH", Over(Solid(Hex(0xDA291C)),
                 [](float x, float y) {
                   const float dx = std::abs(x - 32), dy = std::abs(y - 20);
                   return (dx <= 3.5f && dy <= 12.0f) || (dy <= 3.5f && dx <= 12.0f);
                 },
                 kWhite));
  add("CL", Over(Over(H({kWhite, Hex(0xD52B1E)}), Box(0, 0, 21, 20), Hex(0x0039A6)), Star(10.5f, 10, 5.5f), kWhite));
  add("CN", Over(Solid(Hex(0xEE1C25)), Star(11, 10, 7), Hex(0xFFFF00)));
  add("CO", H({Hex(0xFCD116), Hex(0x003893), Hex(0xCE1126)}, {2, 1, 1}));
  // The triangle's reach shrinks away from the middle row: x up to 32 at y = 20, 16 at y = 10, and
  // 0 at the top.
  add("CZ", Over(H({kWhite, Hex(0xD7141A)}),
                 [](float x, float y) { return x <= 32.0f * (1.0f - std::abs(y - 20) / 20.0f); }, Hex(0x11457E)));
  add("DE", H({kBlack, Hex(0xDD0000), kGold}));
  add("DK", Nordic(Hex(0xC8102E), kWhite));
  add("EE", H({Hex(0x0072CE), kBlack, kWhite}));
  add("EG", H({Hex(0xCE1126), kWhite, kBlack}));
  add("ES", H({Hex(0xAA151B), Hex(0xF1BF00), Hex(0xAA151B)}, {1, 2, 1}));
  add("FI", Nordic(kWhite, Hex(0x002F6C), 8.0f));
  add("FR", V({Hex(0x0055A4), kWhite, Hex(0xEF4135)}));
  add("GB", UnionJack());
  add("GR", [] {
    std::vector<Rgb> s;
    for (int i = 0; i < 9; ++i) s.push_back(i % 2 == 0 ? Hex(0x0D5EAF) : kWhite);
    // Stripes are 40/9, about 4.44 high, so 22.2 covers five of them and the cross arms are about
    // one stripe thick.
    return Over(H(s), Box(0, 0, 22.2f, 22.2f), Over(Solid(Hex(0x0D5EAF)), Cross(11.1f, 11.1f, 4.4f), kWhite));
  }());
  add("HU", H({Hex(0xCD2A3E), kWhite, Hex(0x436F4D)}));
  add("ID", H({Hex(0xCE1126), kWhite}));
  add("IE", V({Hex(0x169B62), kWhite, Hex(0xFF883E)}));
  // A white disc of 4 over a blue one of 5.5 leaves a ring 1.5 wide.
  add("IN", Over(Over(H({Hex(0xFF9933), kWhite, Hex(0x138808)}), Disc(32, 20, 5.5f), Hex(0x000080)), Disc(32, 20, 4.0f),
                 kWhite));
  add("IS", Nordic(Hex(0x02529C), kWhite, Hex(0xDC1E35)));
  add("IT", V({kGreen, kWhite, Hex(0xCE2B37)}));
  add("JP", Over(Solid(kWhite), Disc(32, 20, 12), Hex(0xBC002D)));
  add("KR", Over(Over(Solid(kWhite), Disc(32, 20, 10), Hex(0xCD2E3A)),
                 [](float x, float y) { return Disc(32, 20, 10)(x, y) && y > 20 + (x - 32) * 0.35f; }, Hex(0x0047A0)));
  add("LT", H({Hex(0xFDB913), Hex(0x006A44), Hex(0xC1272D)}));
  add("LU", H({Hex(0xEF3340), kWhite, Hex(0x00A3E0)}));
  add("LV", H({Hex(0x9E3039), kWhite, Hex(0x9E3039)}, {2, 1, 2}));
  add("MX", Over(V({Hex(0x006847), kWhite, Hex(0xCE1126)}), Disc(32, 20, 5), Hex(0x8C5A2B)));
  add("NG", V({Hex(0x008751), kWhite, Hex(0x008751)}));
  add("NL", H({Hex(0xAE1C28), kWhite, Hex(0x21468B)}));
  add("NO", Nordic(Hex(0xBA0C2F), kWhite, Hex(0x00205B)));
  add("PL", H({kWhite, Hex(0xDC143C)}));
  add("PT", Over(V({Hex(0x006600), Hex(0xFF0000)}, {2, 3}), Disc(25.6f, 20, 8), Hex(0xFFE900)));
  add("RO", V({Hex(0x002B7F), Hex(0xFCD116), Hex(0xCE1126)}));
  add("SE", Nordic(Hex(0x006AA7), Hex(0xFECC00)));
  add("TH", H({Hex(0xA51931), kWhite, Hex(0x2D2A4A), kWhite, Hex(0xA51931)}, {1, 1, 2, 1, 1}));
  // The second disc repeats the field colour and reaches x = 34.5, just past the white disc's 34,
  // which cuts it into a crescent open to the fly.
  add("TR", Over(Over(Over(Solid(Hex(0xE30A17)), Disc(24, 20, 10), kWhite), Disc(26.5f, 20, 8), Hex(0xE30A17)),
                 Star(37, 20, 5), kWhite));
  add("UA", H({Hex(0x0057B7), Hex(0xFFD700)}));
  add("US", UnitedStates());
  add("VN", Over(Solid(Hex(0xDA251D)), Star(32, 20, 11), Hex(0xFFFF00)));
  (void)kRed;
  (void)kBlue;
  (void)kYellow;
  return f;
}

/// The flag's pixels, rows top first, RGBA, with a faint dark edge so white flags read on white.
std::vector<unsigned char> Render(const Design& d) {
  std::vector<unsigned char> px(static_cast<std::size_t>(kWidth * kHeight * 4));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875,
          // so none falls on a pixel's border.
          const Rgb c = d(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                          static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      const float n = static_cast<float>(kSamples * kSamples);
      float k = 1.0f;
      // The outermost pixels keep 80 percent of their colour: white 255 becomes 204.
      if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) k = 0.8f;
      auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      unsigned char* p = &px[static_cast<std::size_t>((y * kWidth + x) * 4)];
      p[0] = byte(r / n * k);
      p[1] = byte(g / n * k);
      p[2] = byte(b / n * k);
      p[3] = 255;
    }
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunSpriteTool(argc, argv, "flaggen", "flags", "flags", [] {
    std::vector<tools::Sprite> sprites;
    // The code becomes the file's stem, so it must be unique or one PNG would overwrite another.
    for (const Flag& f : Flags()) sprites.push_back({f.code, rk::Image(kWidth, kHeight, Render(f.design))});
    return sprites;
  });
}
