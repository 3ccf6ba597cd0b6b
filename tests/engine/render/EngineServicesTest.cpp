/*
 * Checks that engines alive at the same time each hold their own systems, so that a camera is
 * listed only by the engine it was created in.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"

namespace rk::test {
namespace {

TEST(EngineServices, TwoEnginesInOneTestKeepTheirOwnServices) {
  Engine first;
  Camera& a = first.CreateObject("a").AddComponent<Camera>();
  {
    Engine second;
    Camera& b = second.CreateObject("b").AddComponent<Camera>();
    EXPECT_EQ(first.System<RenderRegistry>().cameras, std::vector<Camera*>{&a});
    EXPECT_EQ(second.System<RenderRegistry>().cameras, std::vector<Camera*>{&b});
    EXPECT_NE(&first.System<Renderer>(), &second.System<Renderer>());
    EXPECT_EQ(&second.System<Renderer>(), second.GetSystem<Renderer>()) << "made once, then found";
  }
  // The second engine is gone by now; its destruction must leave the first one's list alone.
  EXPECT_EQ(first.System<RenderRegistry>().cameras, std::vector<Camera*>{&a});
  EXPECT_EQ(first.GetSystem<Renderer>(), &first.System<Renderer>());
}

}  // namespace
}  // namespace rk::test
