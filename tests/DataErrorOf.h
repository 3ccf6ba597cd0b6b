#pragma once
// What a test of bad data looks at: the message of the error a read refuses it with.
#include <string>

#include "engine/core/Data.h"

namespace rk::test {

/// The message of the DataError `read` throws; empty when it throws none (the data was taken).
template <typename Read>
[[nodiscard]] std::string DataErrorOf(Read&& read) {
  try {
    read();
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

}  // namespace rk::test
