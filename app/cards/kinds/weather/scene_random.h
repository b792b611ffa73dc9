// SceneRandom: the one source of random numbers of the animated weather
// scene: uniform draws over closed ranges. Seeded for repeatable tests and
// renders; seeded from the system otherwise.
//
// Not thread-safe; the scene's objects share one source on the main loop.
//
//   auto random = std::make_shared<SceneRandom>(42);
//   double x = random->uniform(50, 350);
#pragma once

#include <cstdint>
#include <memory>
#include <cmath>
#include <random>

namespace zorb::weather {

class SceneRandom {
 public:
  SceneRandom() : engine_(std::random_device{}()) {}
  explicit SceneRandom(std::uint64_t seed) : engine_(seed) {}

  // A real number in [a, b] (both ends possible); a when a == b.
  double uniform(double a, double b) {
    if (!(a < b)) return a;
    return std::uniform_real_distribution<double>(a, std::nextafter(b, b + 1))(engine_);
  }
  // A whole number in a...b.
  long uniformInt(long a, long b) {
    if (!(a < b)) return a;
    return std::uniform_int_distribution<long>(a, b)(engine_);
  }
  bool coin() { return uniformInt(0, 1) == 1; }

 private:
  std::mt19937_64 engine_;
};

using SceneRandomRef = std::shared_ptr<SceneRandom>;

}  // namespace zorb::weather
