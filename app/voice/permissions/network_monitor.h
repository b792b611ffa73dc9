// NetworkMonitor: publishes three facts about the device's network path:
// whether it is usable, whether the system marks it constrained, and the
// kind of interface that carries it. The main view model creates one at
// start-up and starts it; the voice session follows `isConnected`.
//
// Every path update sends all three values, changed or not; subscribers
// that want changes only drop duplicates themselves. `isConnected` starts
// true, so nothing reports "offline" before the first update.
//
// Threading: updates arrive on the monitor's own queue (the loop given at
// creation) and the subjects deliver there; subscribers that change view
// state hop to the main loop themselves.
// Ownership: owns its path monitor; updates arriving after the network
// monitor is gone change nothing.
//
//   NetworkMonitor monitor(queue, std::make_unique<network::PathMonitor>());
//   monitor.startMonitoring();
//   auto sub = monitor.isConnected.sink([](bool online) { ... });
#pragma once

#include <memory>

#include "platform/network/path_monitor.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::voice {

class NetworkMonitor {
 public:
  NetworkMonitor(runtime::MainLoop& queue, std::unique_ptr<network::PathMonitor> monitor);
  ~NetworkMonitor();
  NetworkMonitor(const NetworkMonitor&) = delete;
  NetworkMonitor& operator=(const NetworkMonitor&) = delete;

  runtime::CurrentValueSubject<bool> isConnected{true};
  runtime::CurrentValueSubject<bool> isConstrained{false};
  runtime::CurrentValueSubject<network::InterfaceType> connectionType{network::InterfaceType::other};

  // Installs the update handler and starts the path monitor on the queue.
  void startMonitoring();
  void pathDidUpdate(const network::NetworkPath& path);

  network::PathMonitor& monitor() { return *monitor_; }

 private:
  runtime::MainLoop& queue_;
  std::unique_ptr<network::PathMonitor> monitor_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
