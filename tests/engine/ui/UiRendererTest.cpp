/*
 * Checks the geometry the UI produces without drawing it: how many quads and batches there are,
 * where their corners lie and which colours they carry. One test rebuilds the renderer's draw list
 * after each change to the scene, and the other has a text fill a mesh directly and compares it
 * with the glyph atlas.
 */
#include "UiFixture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace rk::test {
namespace {

TEST_F(UiFixture, TheDrawListFollowsFillGroupsAndOrderWithoutAGpu) {
  UiRenderer& renderer = engine.AddSystem<UiRenderer>();
  UiImage& bar = MakeImage("bar", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 30}});
  bar.fillAmount = 0.5f;
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}})
                    .AddComponent<Text>();
  label.text = "AB";
  label.color = Color(1, 0, 0, 1);
  UiImage& top = MakeImage("top", nullptr);
  top.color = Color(0, 0, 1, 1);

  const UiMesh& mesh = renderer.BuildDrawList(engine);
  ASSERT_EQ(mesh.quadCount(), 4u);  // bar, two glyphs, top
  // The text lies between the two images, so they cannot share a batch without changing the
  // drawing order.
  ASSERT_EQ(mesh.batches().size(), 3u);
  EXPECT_EQ(mesh.batches()[0].texture, nullptr);
  EXPECT_TRUE(mesh.batches()[1].sdf);
  EXPECT_EQ(mesh.batches()[1].quadCount, 2u);
  const auto& v = mesh.vertices();
  // Vertices come four to a quad, with 0 and 2 diagonal. Half of 300 units is 150, or 100 pixels
  // at the 2/3 scale.
  EXPECT_NEAR(v[2].position.x - v[0].position.x, 150.0f * 2 / 3, 1e-3f) << "half filled";
  // The texture is cut off with the fill, not squeezed into it.
  EXPECT_NEAR(v[2].uv.x, 0.5f, 1e-6f);
  EXPECT_EQ(v[4].color, UiMesh::PackColor(Color(1, 0, 0, 1)));

  CanvasGroup& group = label.gameObject().AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  // Refills the same mesh, so the reference taken above shows the new list.
  renderer.BuildDrawList(engine);
  EXPECT_EQ(mesh.vertices()[4].color, UiMesh::PackColor(Color(1, 0, 0, 0.5f)));
  group.alpha = 0.0f;
  top.gameObject().SetActive(false);
  renderer.BuildDrawList(engine);
  // Zero alpha drops both glyph quads and the inactive image drops its own: 4 - 2 - 1 = 1.
  EXPECT_EQ(mesh.quadCount(), 1u);
  bar.fillAmount = 0.0f;
  renderer.BuildDrawList(engine);
  EXPECT_EQ(mesh.quadCount(), 0u);
}

TEST_F(UiFixture, GlyphsComeFromTheDistanceFieldAtlas) {
  Text& label = MakeRect("label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 300}})
                    .AddComponent<Text>();
  label.text = std::string(1, 'O');
  label.fontSize = 200.0f;
  Layout();
  UiMesh mesh;
  label.Populate(mesh, 1.0f);
  ASSERT_EQ(mesh.quadCount(), 1u);
  const Font::BakedGlyph& g = label.face().Bake(U'O');
  EXPECT_FALSE(g.empty);
  const Image& atlas = label.face().atlas()->image();
  // The glyph's centre is outside the O's ring (far from it), its ring inside, its corner outside.
  auto alphaAt = [&](int x, int y) { return atlas.At(g.x + x, g.y + y).a; };
  EXPECT_LT(alphaAt(0, 0), 0.2f);
  EXPECT_LT(alphaAt(g.width / 2, g.height / 2), 0.5f);
  EXPECT_GT(alphaAt(Font::kBakePadding + 3, g.height / 2), 0.5f);
  // Scaled from the 48 px bake to 200 px on a 2/3 canvas.
  const auto& v = mesh.vertices();
  // One baked pixel becomes 200 / 48 x 2 / 3, about 2.78 screen pixels.
  EXPECT_NEAR(v[2].position.x - v[0].position.x, static_cast<float>(g.width) * 200.0f / Font::kBakeSize * 2 / 3, 1e-2f);
}

}  // namespace
}  // namespace rk::test
