/*
 * Makes the shared flag and the handle with which `sink` stops deliveries.
 */
#include "platform/runtime/publisher.h"

namespace zorb::runtime::detail {

std::shared_ptr<std::atomic<bool>> makeDeliveryFlag() { return std::make_shared<std::atomic<bool>>(true); }

Cancellable guardedSubscription(std::shared_ptr<std::atomic<bool>> alive, Cancellable upstream) {
  return Cancellable([alive = std::move(alive), upstream = std::move(upstream)]() mutable {
    // Cleared first, so values sent while upstream is still cancelling are dropped.
    alive->store(false);
    upstream.cancel();
  });
}

}  // namespace zorb::runtime::detail
