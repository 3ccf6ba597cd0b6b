#pragma once
/// Process-wide serial numbers: each kind of thing counts on its own, from 1, and a number is
/// never handed out twice in a run (so a stored serial can tell "the same one" from "a new one").
///
///   const std::uint64_t id = rk::NextSerial<Voice>();
#include <cstdint>

namespace rk {

template <typename Tag>
[[nodiscard]] std::uint64_t NextSerial() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace rk
