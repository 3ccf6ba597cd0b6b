/*
 * Numbers each context as it is created, so numbers are not reused; 0 means that none is live.
 */
#include "engine/render/GpuContext.h"

namespace rk {

namespace {
std::uint64_t gLastGeneration = 0;
std::uint64_t gLive = 0;
}  // namespace

std::uint64_t GpuContext::Created() {
  gLive = ++gLastGeneration;
  return gLive;
}

void GpuContext::Destroyed() { gLive = 0; }

bool GpuContext::alive() { return gLive != 0; }

std::uint64_t GpuContext::generation() { return gLive; }

}  // namespace rk
