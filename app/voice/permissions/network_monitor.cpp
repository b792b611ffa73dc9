#include "app/voice/permissions/network_monitor.h"

namespace zorb::voice {

NetworkMonitor::NetworkMonitor(runtime::MainLoop& queue, std::unique_ptr<network::PathMonitor> monitor)
    : queue_(queue), monitor_(std::move(monitor)) {}

NetworkMonitor::~NetworkMonitor() {
  alive_->store(false);
  monitor_->setUpdateHandler(nullptr);
}

void NetworkMonitor::startMonitoring() {
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  monitor_->setUpdateHandler([this, alive](const network::NetworkPath& path) {
    auto token = alive.lock();
    if (token && token->load()) pathDidUpdate(path);
  });
  monitor_->start(queue_);
}

void NetworkMonitor::pathDidUpdate(const network::NetworkPath& path) {
  isConstrained.send(path.isConstrained);
  isConnected.send(path.status == network::NetworkPath::Status::satisfied);
  connectionType.send(path.availableInterfaces.empty() ? network::InterfaceType::other
                                                       : path.availableInterfaces.front().type);
}

}  // namespace zorb::voice
