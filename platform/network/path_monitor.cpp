/*
 * Turns the interface folders into a NetworkPath and posts it to a loop when it differs from the
 * last one posted. The timer, flip and start all go through refresh, which compares with the
 * delivered path and queues the handler call. State that a queued call needs sits in Shared, so
 * the call can outlive the monitor and find it gone.
 */
#include "platform/network/path_monitor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zorb::network {

namespace fs = std::filesystem;

// The mutex guards every field here. `delivered` is the last path posted, which the handler may
// not have seen yet.
struct PathMonitor::Shared {
  std::mutex mutex;
  UpdateHandler handler;
  runtime::MainLoop* queue = nullptr;
  std::optional<NetworkPath> flipped;
  std::optional<NetworkPath> delivered;
};

namespace {

// A missing or unreadable file gives an empty line, which matches none of the values tested below.
std::string readLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

int groupOf(InterfaceType type) {
  switch (type) {
    case InterfaceType::wifi:
      return 0;
    case InterfaceType::wiredEthernet:
      return 1;
    case InterfaceType::cellular:
      return 2;
    case InterfaceType::other:
      return 3;
    case InterfaceType::loopback:
      return 4;
  }
  return 3;
}

}  // namespace

NetworkPath PathMonitor::readPath(const std::string& root) {
  NetworkPath path;
  std::error_code error;
  // With the error code, a root that cannot be opened gives an empty loop instead of an exception,
  // and the path stays unsatisfied.
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const fs::path folder = entry.path();
    const std::string name = folder.filename().string();
    const std::string state = readLine(folder / "operstate");
    const bool up = state == "up" || (state == "unknown" && readLine(folder / "carrier") == "1");
    if (!up) continue;
    NetworkInterface interface{name, InterfaceType::other};
    const std::string type = readLine(folder / "type");
    // The order of the tests matters: a Wi-Fi interface commonly reports type 1 too, so "wireless"
    // has to be looked for before the wired test.
    if (type == "772" || name == "lo") {
      interface.type = InterfaceType::loopback;
    } else if (fs::exists(folder / "wireless", error)) {
      interface.type = InterfaceType::wifi;
    } else if (name.rfind("wwan", 0) == 0 || name.rfind("rmnet", 0) == 0 || name.rfind("ccmni", 0) == 0) {
      interface.type = InterfaceType::cellular;
    } else if (type == "1") {
      interface.type = InterfaceType::wiredEthernet;
    }
    path.availableInterfaces.push_back(interface);
  }
  // Names compare as text within a group: wlan0 comes before eth0, and eth10 before eth2.
  std::sort(path.availableInterfaces.begin(), path.availableInterfaces.end(), [](const auto& a, const auto& b) {
    return std::pair(groupOf(a.type), a.name) < std::pair(groupOf(b.type), b.name);
  });
  for (const auto& interface : path.availableInterfaces) {
    if (interface.type != InterfaceType::loopback) path.status = NetworkPath::Status::satisfied;
    if (interface.type == InterfaceType::cellular) path.isExpensive = true;
  }
  return path;
}

PathMonitor::PathMonitor(std::string sysfsRoot, std::chrono::milliseconds pollInterval)
    : root_(std::move(sysfsRoot)), pollInterval_(pollInterval), shared_(std::make_shared<Shared>()) {}

PathMonitor::~PathMonitor() {
  timer_.cancel();
  std::lock_guard lock(shared_->mutex);
  shared_->handler = nullptr;
}

void PathMonitor::setUpdateHandler(UpdateHandler handler) {
  std::lock_guard lock(shared_->mutex);
  shared_->handler = std::move(handler);
}

NetworkPath PathMonitor::currentPath() const {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->flipped) return *shared_->flipped;
  }
  return readPath(root_);
}

void PathMonitor::start(runtime::MainLoop& queue) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->queue = &queue;
    // Forgetting the last delivery makes refresh post the first path even if an earlier start
    // already delivered the same one.
    shared_->delivered.reset();
  }
  refresh();
  std::weak_ptr<Shared> weak = shared_;
  timer_ = queue.scheduleTimer(pollInterval_, true, [this, weak] {
    if (weak.lock()) refresh();
  });
}

void PathMonitor::flip(std::optional<NetworkPath> path) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->flipped = std::move(path);
  }
  refresh();
}

void PathMonitor::refresh() {
  const NetworkPath path = currentPath();
  runtime::MainLoop* queue = nullptr;
  {
    std::lock_guard lock(shared_->mutex);
    // Comparing and storing under one lock keeps two threads that found the same path from both
    // posting it.
    if (shared_->queue == nullptr || shared_->delivered == path) return;
    shared_->delivered = path;
    queue = shared_->queue;
  }
  std::weak_ptr<Shared> weak = shared_;
  queue->async([weak, path] {
    auto shared = weak.lock();
    if (!shared) return;
    // The handler is looked up at delivery time, so one set after the post still gets the path. It
    // runs outside the lock because it may call back into the monitor, and the mutex is not
    // recursive.
    UpdateHandler handler;
    {
      std::lock_guard lock(shared->mutex);
      handler = shared->handler;
    }
    if (handler) handler(path);
  });
}

}  // namespace zorb::network
