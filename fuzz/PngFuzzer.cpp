// The image reader: any file decodes to a picture or ends in rk::DataError.
#include <cstddef>
#include <cstdint>

#include "engine/core/Data.h"
#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::ScratchDir() / "image.png";
  fuzz::WriteFile(file, data, size);
  try {
    (void)rk::Image::LoadPng(file);
  } catch (const rk::DataError&) {
  }
  return 0;
}
