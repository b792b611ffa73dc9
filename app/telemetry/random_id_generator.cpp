/*
 * Draws ids from a 64-bit Mersenne Twister kept per thread, so callers share no state and need no
 * lock.
 */
#include "app/telemetry/random_id_generator.h"

#include <random>

namespace zorb::telemetry {
namespace {
std::mt19937_64& generator() {
  thread_local std::mt19937_64 g([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  return g;
}
}  // namespace

TraceId RandomIdGenerator::traceId() {
  TraceId id;
  while (!id.isValid()) id = {generator()(), generator()()};
  return id;
}

std::uint64_t RandomIdGenerator::spanId() {
  // Zero both starts the loop and is the invalid id, so a zero draw is repeated.
  std::uint64_t id = 0;
  while (id == 0) id = generator()();
  return id;
}

}  // namespace zorb::telemetry
