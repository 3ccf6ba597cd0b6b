/*
 * Checks how a StreamBuffer places each frame's data in its ring of GL buffers, on a real 16x16
 * context. Each test calls Create once and BeginFrame before a frame's writes. Write returns the
 * byte offset it chose, and ReadBack fetches from whichever buffer handle() names at that moment,
 * so results are compared before the next frame begins.
 */
#include "engine/render/StreamBuffer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

#include "GlTestContext.h"
#include "engine/render/FramesInFlight.h"

namespace rk {
namespace {

class StreamBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl = std::make_unique<test::GlTestContext>(16, 16);
    // Skipping here also skips the test body, so no GL call runs without a context.
    if (!gl->ok()) GTEST_SKIP() << "no GL context could be created: " << gl->error();
  }
  /// What the buffer last written holds at `offset`.
  static std::vector<std::uint32_t> ReadBack(const StreamBuffer& s, std::size_t offset, std::size_t count) {
    std::vector<std::uint32_t> out(count);
    glBindBuffer(GL_ARRAY_BUFFER, s.handle());
    glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(count * 4), out.data());
    return out;
  }
  static std::vector<std::uint32_t> Values(std::size_t count, std::uint32_t first) {
    std::vector<std::uint32_t> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
  }
  std::unique_ptr<test::GlTestContext> gl;
};

TEST_F(StreamBufferTest, WritesOfAFrameLieSideBySideAndEachReadsBack) {
  StreamBuffer s(GL_ARRAY_BUFFER);
  s.Create();
  s.BeginFrame();
  const auto a = Values(10, 100), b = Values(3, 500);
  const std::size_t at = s.Write(a.data(), a.size() * 4);
  const std::size_t bt = s.Write(b.data(), b.size() * 4);
  EXPECT_EQ(at % 16, 0u);
  EXPECT_EQ(bt % 16, 0u);
  // Ten values take 40 bytes; with `at` = 0, the 16-byte rule puts the second write at 48 or
  // later.
  EXPECT_GE(bt, at + a.size() * 4);  // the second never overwrites the first
  EXPECT_EQ(ReadBack(s, at, a.size()), a);
  EXPECT_EQ(ReadBack(s, bt, b.size()), b);
  // A write larger than the buffer has grown to so far gets a storage that holds it.
  const auto big = Values(200'000, 7);
  const std::size_t gt = s.Write(big.data(), big.size() * 4);
  EXPECT_EQ(ReadBack(s, gt, big.size()), big);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StreamBufferTest, FramesTakeTheBuffersInTurnAndStartAtTheirBeginning) {
  StreamBuffer s(GL_ARRAY_BUFFER);
  s.Create();
  FramesInFlight inFlight;
  std::vector<unsigned> handles;
  for (std::uint32_t frame = 0; frame < 2 * StreamBuffer::kRing; ++frame) {
    s.BeginFrame();
    // Each frame's values start 1000 higher and span just 64, so contents left by another frame
    // cannot pass for this one's.
    const auto data = Values(64, frame * 1000);
    EXPECT_EQ(s.Write(data.data(), data.size() * 4), 0u) << "frame " << frame;
    EXPECT_EQ(ReadBack(s, 0, data.size()), data);
    handles.push_back(s.handle());
    gl->Swap();
    inFlight.EndFrame();
  }
  EXPECT_EQ(std::set<unsigned>(handles.begin(), handles.end()).size(), StreamBuffer::kRing);
  // The second round must repeat the first in the same order, not merely reuse the same set of
  // handles.
  for (std::size_t i = StreamBuffer::kRing; i < handles.size(); ++i) EXPECT_EQ(handles[i], handles[i - StreamBuffer::kRing]);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace rk
