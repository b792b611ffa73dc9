// TaskUsage: how much of the user's scheduled-task allowance is used, overall
// and for frequent and occasional tasks.
//
// Plain value.
//
//   TaskUsage usage = co_await backend->getTaskUsage();
//   bool full = usage.frequentUsage >= usage.frequentLimit;
#pragma once

#include <cstdint>

namespace zorb::models {

struct TaskUsage {
  float usage = 0;
  float limit = 0;
  std::int64_t frequentUsage = 0;
  std::int64_t frequentLimit = 0;
  std::int64_t occasionalUsage = 0;
  std::int64_t occasionalLimit = 0;

  friend bool operator==(const TaskUsage&, const TaskUsage&) = default;
};

}  // namespace zorb::models
