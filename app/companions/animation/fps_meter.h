// FPSMeter: the display rate over the last 60 ticks of a display link.
//
// `start()` creates the meter's display link (a main-loop timer at 30 ticks a
// second) unless one runs; `stop()` drops it and keeps the samples. Each tick
// with a positive frame interval (target timestamp − timestamp) adds 1 ÷
// interval to a ring of 60 samples, and `averageFPS` is the mean of the
// filled ones.
//
// Lives on the main loop.
#pragma once

#include <array>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::companions {

class FPSMeter {
 public:
  static constexpr int maxSamples = 60;

  explicit FPSMeter(runtime::MainLoop& loop) : loop_(loop) {}

  void start();
  void stop() { displayLink_ = {}; running_ = false; }
  bool isRunning() const { return running_; }
  // One display-link callback, timestamps in seconds.
  void tick(double timestamp, double targetTimestamp);

  double averageFPS() const { return averageFPS_; }
  int sampleCount() const { return sampleCount_; }

 private:
  runtime::MainLoop& loop_;
  runtime::Cancellable displayLink_;
  bool running_ = false;
  std::array<double, maxSamples> fpsSamples_{};
  int index_ = 0;
  int sampleCount_ = 0;
  double totalFPS_ = 0;
  double averageFPS_ = 0;
};

}  // namespace zorb::companions
