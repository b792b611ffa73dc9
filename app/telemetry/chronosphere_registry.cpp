#include "app/telemetry/chronosphere_registry.h"

#include <mutex>

namespace zorb::telemetry {
namespace {
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<ChronosphereProtocol>& slot() {
  static std::shared_ptr<ChronosphereProtocol> client;
  return client;
}
}  // namespace

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::registered() {
  std::lock_guard lock(registryMutex());
  return slot();
}

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::shared() {
  if (auto client = registered()) return client;
  return std::make_shared<NoOpChronosphere>();
}

bool ChronosphereRegistry::registerClient(std::shared_ptr<ChronosphereProtocol> client) {
  std::lock_guard lock(registryMutex());
  if (slot() || !client) return false;
  slot() = std::move(client);
  return true;
}

std::shared_ptr<ChronosphereProtocol> ChronosphereRegistry::take() {
  std::lock_guard lock(registryMutex());
  auto client = std::move(slot());
  slot().reset();
  return client;
}

}  // namespace zorb::telemetry
