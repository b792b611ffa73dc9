/*
 * Holds the one process-wide timer, built on first use.
 */
#include "platform/device/idle_timer.h"

namespace zorb::device {

IdleTimer& IdleTimer::shared() {
  static IdleTimer timer;
  return timer;
}

}  // namespace zorb::device
