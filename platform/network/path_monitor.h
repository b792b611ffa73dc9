// PathMonitor: follows the device's network path and hands each new path to
// its update handler on the queue it was started on.
//
// The path is read from the kernel's interface list under a sysfs root
// (/sys/class/net unless given; tests point it at a folder of their own):
// each folder is an interface; it is available when its "operstate" is "up"
// (or "unknown" with "carrier" 1); "wireless" inside marks Wi-Fi, names
// starting with "wwan", "rmnet" or "ccmni" mark cellular, "type" 772 marks
// loopback, "type" 1 otherwise wired Ethernet. The path is satisfied when an
// interface other than loopback is available; cellular makes it expensive.
// Available interfaces are listed Wi-Fi, wired, cellular, other, loopback,
// each group by name.
//
// After `start` the monitor delivers the current path at once, then reads
// the root again every poll interval and delivers when the path changed.
// `flip` replaces what is read by a given path (a hook for tests and the
// headless tools) and delivers it; `flip(nullopt)` returns to the root.
//
// Threading: `start`, `flip` and `refresh` may be called from any thread;
// the handler runs on the queue given to `start`.
// Ownership: the queue (a loop) must outlive the monitor; destroying the
// monitor stops the polling, and deliveries already posted are dropped.
//
//   PathMonitor monitor;
//   monitor.setUpdateHandler([](const NetworkPath& path) { ... });
//   monitor.start(queue);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/network/network_path.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::network {

class PathMonitor {
 public:
  using UpdateHandler = std::function<void(const NetworkPath& path)>;

  explicit PathMonitor(std::string sysfsRoot = "/sys/class/net",
                       std::chrono::milliseconds pollInterval = std::chrono::seconds(2));
  ~PathMonitor();
  PathMonitor(const PathMonitor&) = delete;
  PathMonitor& operator=(const PathMonitor&) = delete;

  void setUpdateHandler(UpdateHandler handler);
  void start(runtime::MainLoop& queue);

  // The path read from the root now (or the flipped one).
  NetworkPath currentPath() const;
  void flip(std::optional<NetworkPath> path);
  // Reads again and delivers when the path changed since the last delivery.
  void refresh();

  // The path described by the interface folders under `root`.
  static NetworkPath readPath(const std::string& root);

 private:
  struct Shared;
  std::string root_;
  std::chrono::milliseconds pollInterval_;
  std::shared_ptr<Shared> shared_;
  runtime::Cancellable timer_;
};

}  // namespace zorb::network
