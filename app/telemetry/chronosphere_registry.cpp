/*
 * Guards one client slot with a mutex. Callers get shared ownership, so a client obtained before
 * take() stays alive while they use it.
 */
#include "app/telemetry/chronosphere_registry.h"

#include <utility>

namespace zorb::telemetry {

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::registered() const {
  std::lock_guard lock(mutex_);
  return client_;
}

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::shared() const {
  if (auto client = registered()) return client;
  return std::make_shared<NoOpChronosphere>();
}

bool ChronosphereRegistry::registerClient(std::shared_ptr<ChronosphereProtocol> client) {
  std::lock_guard lock(mutex_);
  // The first client wins; a null one is refused too, so true means that a client is now held.
  if (client_ || !client) return false;
  client_ = std::move(client);
  return true;
}

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(client_, nullptr);
}

}  // namespace zorb::telemetry
