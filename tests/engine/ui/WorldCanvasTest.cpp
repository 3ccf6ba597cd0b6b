// World-space canvases (name tags over karts) and model previews (a turning model on a popup),
// through the draw list the canvas renderer builds; no GPU needed.
#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/ui/ModelPreview.h"
#include "engine/ui/UiRenderer.h"

namespace rk::test {
namespace {

struct WorldCanvasTest : UiFixture {
  UiRenderer& renderer = engine.AddSystem<UiRenderer>();
  GameObject& cameraObject = engine.CreateObject("MainCamera");
  Camera& camera = cameraObject.AddComponent<Camera>();

  /// A 200 x 50 tag at `at`, a hundredth of a world unit per canvas unit, one image on it.
  Canvas& Tag(const char* name, const Vec3& at, const Color& color) {
    GameObject& go = engine.CreateObject(name);
    Canvas& c = go.AddComponent<Canvas>();
    c.renderMode = Canvas::RenderMode::WorldSpace;
    RectTransform::Ensure(go).SetSizeDelta(Vec2(200.0f, 50.0f));
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(Vec3(0.01f));
    GameObject& img = engine.CreateObject("Flag", &go.transform());
    RectTransform::Ensure(img).Stretch();
    img.AddComponent<UiImage>().color = color;
    return c;
  }
};

TEST_F(WorldCanvasTest, TagsAreDrawnFarthestFirstInTheirOwnPlaneBeforeTheScreenAndNeverCatchThePointer) {
  int clicks = 0;
  MakeButton("Start", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1920}}, &clicks);
  Tag("Near", Vec3(0.0f, 0.0f, 5.0f), Color(1, 0, 0, 1));
  Tag("Far", Vec3(0.5f, 0.0f, 20.0f), Color(0, 1, 0, 1));
  Tag("Behind", Vec3(0.0f, 0.0f, -5.0f), Color(0, 0, 1, 1));
  Frames(1);

  const UiMesh& mesh = renderer.BuildDrawList(engine);
  const auto& segs = renderer.segments();
  ASSERT_EQ(segs.size(), 3u);  // far tag, near tag, the screen canvas; the one behind is left out
  EXPECT_EQ(renderer.stats().worldCanvases, 2);
  EXPECT_TRUE(segs[0].depthTest);
  EXPECT_TRUE(segs[1].depthTest);
  EXPECT_FALSE(segs[2].depthTest);
  auto colourOf = [&](const UiSegment& s) {
    return mesh.vertices()[mesh.batches()[s.firstBatch].firstQuad * 4].color;
  };
  EXPECT_EQ(colourOf(segs[0]), UiMesh::PackColor(Color(0, 1, 0, 1)));
  EXPECT_EQ(colourOf(segs[1]), UiMesh::PackColor(Color(1, 0, 0, 1)));
  // Quads stay in the canvas's own units; the segment's transform takes them to clip space.
  const UiVertex& corner = mesh.vertices()[mesh.batches()[segs[1].firstBatch].firstQuad * 4];
  EXPECT_NEAR(corner.position.x, -100.0f, 1e-3f);
  EXPECT_NEAR(corner.position.y, -25.0f, 1e-3f);
  const Vec4 clip = segs[1].toClip * Vec4(corner.position, 0.0f, 1.0f);
  const Vec3 expected = camera.WorldToViewportPoint(Vec3(-1.0f, -0.25f, 5.0f));
  EXPECT_NEAR((clip.x / clip.w) * 0.5f + 0.5f, expected.x, 1e-4f);
  EXPECT_NEAR((clip.y / clip.w) * 0.5f + 0.5f, expected.y, 1e-4f);

  // The tag in the middle of the screen lets the tap through to the button under it.
  Tap(Vec2(360.0f, 640.0f));
  EXPECT_EQ(clicks, 1);
}

// In a run nobody sees, the canvases that are only drawn (world canvases, and overlays the
// pointer passes through) are not laid out; the ones the pointer may hit still are.
TEST_F(WorldCanvasTest, ARunNobodySeesLaysOutOnlyTheCanvasesThePointerMayHit) {
  Canvas& tag = Tag("Near", Vec3(0.0f, 0.0f, 5.0f), Color(1, 0, 0, 1));
  GameObject& overlay = engine.CreateObject("Markers");
  overlay.AddComponent<Canvas>().catchesPointer = false;
  UiImage& marker = MakeImage("marker", &overlay, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  UiImage& button = MakeImage("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  Frames(3);  // every canvas laid out and settled
  engine.SetPresenting(false);
  auto layoutsAfterResizing = [&](RectTransform& rt) {
    rt.SetSizeDelta(rt.sizeDelta() + Vec2(10.0f));
    const std::uint64_t before = Canvas::fullLayouts();
    Canvas::ForceUpdateCanvases(engine);
    return Canvas::fullLayouts() - before;
  };
  RectTransform& flag = *tag.transform().children()[0]->gameObject().GetComponent<RectTransform>();
  EXPECT_EQ(layoutsAfterResizing(flag), 0u);
  EXPECT_EQ(layoutsAfterResizing(*marker.gameObject().GetComponent<RectTransform>()), 0u);
  EXPECT_EQ(layoutsAfterResizing(*button.gameObject().GetComponent<RectTransform>()), 1u);
  engine.SetPresenting(true);
  EXPECT_EQ(layoutsAfterResizing(flag), 2u);  // the tag's own change and the marker's waiting one
}

TEST_F(WorldCanvasTest, APreviewDrawsInItsPlaceAndItsModelIsLeftOutOfTheWorld) {
  UiImage& back = MakeImage("Back", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 900}});
  GameObject& content = MakeRect("Content", &back.gameObject(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 150}, {600, 300}});
  ModelPreview& preview = content.AddComponent<ModelPreview>();
  GameObject& model = engine.CreateObject("Model", &content.transform());
  model.AddComponent<MeshRenderer>();
  MakeImage("Button", &back.gameObject(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {300, 100}});
  Frames(1);

  renderer.BuildDrawList(engine);
  const auto& segs = renderer.segments();
  ASSERT_EQ(segs.size(), 3u);  // the panel, the model, then the button over it
  EXPECT_EQ(segs[1].preview, &preview);
  EXPECT_EQ(segs[0].endBatch, segs[2].firstBatch);
  EXPECT_EQ(renderer.stats().previews, 1);

  // 600 x 300 reference units, centred 150 above the middle of a 720 x 1280 screen.
  const auto rect = preview.PixelRect();
  EXPECT_EQ(rect[0], 160);
  EXPECT_EQ(rect[1], 640);
  EXPECT_EQ(rect[2], 400);
  EXPECT_EQ(rect[3], 200);
  // The view stands `distance` of the subject's units in front of it, whatever the canvas scale.
  preview.viewDirection = Vec3(0.0f, 0.0f, 1.0f);
  preview.distance = 6.0f;
  const Renderer::View view = preview.ViewFor(2.0f);
  const Vec3 centre = content.transform().position();
  EXPECT_NEAR(view.position.z, centre.z - 6.0f * content.transform().lossyScale().x, 1e-3f);
  EXPECT_NEAR(view.position.x, centre.x, 1e-3f);

  auto& roots = engine.System<RenderRegistry>().previewRoots;
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].Get(), &content);
  // A clone (another popup) registers its own model; destroying it takes only its own away.
  GameObject& copy = engine.Instantiate(back.gameObject());
  EXPECT_EQ(roots.size(), 2u);
  engine.Destroy(copy);
  Frames(1);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].Get(), &content);

  // Faded out entirely: no preview is drawn.
  back.gameObject().AddComponent<CanvasGroup>().alpha = 0.0f;
  renderer.BuildDrawList(engine);
  EXPECT_EQ(renderer.stats().previews, 0);
}

}  // namespace
}  // namespace rk::test
