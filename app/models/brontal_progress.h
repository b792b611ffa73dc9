// BrontalProgress: how far one agent of the multi-agent mode has come.
//
// Plain value; equal only to the same agent at the same percentage.
//
//   message.brontalProgress.push_back({.index = 0, .percentage = 0.4});
#pragma once

#include <cstdint>

namespace zorb::models {

struct BrontalProgress {
  std::int64_t index = 0;
  double percentage = 0.0;

  friend bool operator==(const BrontalProgress&, const BrontalProgress&) = default;
};

}  // namespace zorb::models
