// Serving a real-time main loop until a condition holds, for tests whose
// work arrives from other threads (servers, engines, sockets).
#pragma once

#include <chrono>
#include <functional>

#include "platform/runtime/main_loop.h"

namespace zorb::runtime::testing {

// Runs `loop` until `done` holds (checked every few milliseconds) or
// `timeout` passes; whether it holds. The default only stops a hang: a
// loaded machine stretches work over loopback many times over.
inline bool runUntil(MainLoop& loop, const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::minutes(1)) {
  if (done()) return true;
  auto poll = loop.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
    if (done()) loop.stop();
  });
  auto deadline = loop.scheduleTimer(timeout, false, [&] { loop.stop(); });
  loop.run();
  return done();
}

}  // namespace zorb::runtime::testing
