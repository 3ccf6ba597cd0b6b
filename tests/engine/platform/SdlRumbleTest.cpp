// The desktop's haptics backend against a virtual game controller: each pulse of a pattern
// rumbles the controllers the input mapper has open, at the pulse's strength, when its time comes.
#include "engine/platform/SdlRumble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/platform/SdlInputMapper.h"

namespace rk {
namespace {

// RecordRumble appends to this list; while it is null, calls are accepted and dropped.
std::vector<std::pair<Uint16, Uint16>>* g_rumbles = nullptr;

int SDLCALL RecordRumble(void*, Uint16 low, Uint16 high) {
  if (g_rumbles) g_rumbles->emplace_back(low, high);
  return 0;
}

TEST(SdlRumble, StrengthBecomesTheMotorIntensity) {
  EXPECT_EQ(SdlRumble::Intensity(0.0f), 0);
  EXPECT_EQ(SdlRumble::Intensity(1.0f), 65535);
  // 0.5 * 65535 is 32767.5, so 32768 shows that the result is rounded, not truncated.
  EXPECT_EQ(SdlRumble::Intensity(0.5f), 32768);
  EXPECT_EQ(SdlRumble::Intensity(3.0f), 65535);
  EXPECT_EQ(SdlRumble::Intensity(-1.0f), 0);
  // NaN compares false with both ends of a range, so an ordinary clamp can let it through to the
  // integer conversion.
  EXPECT_EQ(SdlRumble::Intensity(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(SdlRumble, EachPulseRumblesTheOpenControllerAtItsStrength) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "ramkart test pad";
  desc.Rumble = RecordRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
  }
  std::vector<std::pair<Uint16, Uint16>> rumbles;
  g_rumbles = &rumbles;
  {
    // The inner scope destroys the rumble and then the mapper while the pad is still attached and
    // SDL is still running.
    SdlInputMapper mapper;
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // In an added event SDL puts the device index here, not the instance id that later controller
    // events carry.
    added.cdevice.which = index;
    std::vector<InputEvent> out;
    mapper.Translate(added, out);
    ASSERT_EQ(mapper.controllerCount(), 1u);

    SdlRumble rumble(mapper);
    HapticPattern heavy;
    // A 60 ms pulse and a 20 ms gap make the second pulse due 80 ms after Play; the check below
    // accepts 70, as its clock starts after Play returns.
    heavy.pulses = {{60, 1.0f, 20}, {40, 0.5f, 0}};
    rumble.Play(heavy);
    ASSERT_EQ(rumbles.size(), 1u) << "the first pulse at once";
    EXPECT_EQ(rumbles[0], std::make_pair(Uint16{65535}, Uint16{65535}));
    const Uint64 start = SDL_GetTicks64();
    // Update sends a pulse once it is due, so it is polled; the one-second cap ends the loop if
    // none comes.
    while (rumbles.size() < 2 && SDL_GetTicks64() - start < 1000) {
      rumble.Update();
      SDL_Delay(5);
    }
    ASSERT_GE(rumbles.size(), 2u) << "the second pulse when its time comes";
    EXPECT_GE(SDL_GetTicks64() - start, 70u);
    // SDL may stop the motor (0, 0) when a pulse's time is up; the strengths asked for are these.
    std::vector<std::pair<Uint16, Uint16>> asked;
    for (const auto& r : rumbles)
      if (r.first != 0) asked.push_back(r);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(Uint16{32768}, Uint16{32768}));
  }
  // rumbles is a local, so the pointer is cleared before the detach, when SDL could still call
  // RecordRumble.
  g_rumbles = nullptr;
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(ScopedHapticsBackend, PutsThePreviousBackendBack) {
  struct Marker : HapticsBackend {
    void Play(const HapticPattern&) override {}
  };
  Haptics haptics;
  auto first = std::make_unique<Marker>();
  // Ownership moves to haptics next; the raw pointer is kept for comparing addresses.
  HapticsBackend* firstPtr = first.get();
  (void)haptics.SetBackend(std::move(first));
  {
    const ScopedHapticsBackend scoped(haptics, std::make_unique<Marker>());
    EXPECT_NE(haptics.backend(), firstPtr);
  }
  EXPECT_EQ(haptics.backend(), firstPtr);
}

}  // namespace
}  // namespace rk
