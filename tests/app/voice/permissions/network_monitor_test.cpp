#include "app/voice/permissions/network_monitor.h"

#include <gtest/gtest.h>

namespace zorb::voice {
namespace {

using network::InterfaceType;
using network::NetworkPath;

struct NetworkFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  // A root without interfaces: the monitor starts offline, then tests flip.
  std::unique_ptr<NetworkMonitor> monitor =
      std::make_unique<NetworkMonitor>(loop, std::make_unique<network::PathMonitor>("/nonexistent/zorb-net"));
};

TEST_F(NetworkFixture, ValuesBeforeTheFirstUpdate) {
  EXPECT_TRUE(monitor->isConnected.value());
  EXPECT_FALSE(monitor->isConstrained.value());
  EXPECT_EQ(monitor->connectionType.value(), InterfaceType::other);
}

TEST_F(NetworkFixture, PathsPublishAllThreeValues) {
  static const struct {
    const char* name;
    NetworkPath path;
    bool connected, constrained;
    InterfaceType type;
  } cases[] = {
      {"satisfied, no interfaces", {NetworkPath::Status::satisfied, false, false, {}}, true, false, InterfaceType::other},
      {"wifi, constrained",
       {NetworkPath::Status::satisfied, true, false, {{"wlan0", InterfaceType::wifi}, {"eth0", InterfaceType::wiredEthernet}}},
       true, true, InterfaceType::wifi},
      {"unsatisfied keeps the type", {NetworkPath::Status::unsatisfied, false, false, {{"wwan0", InterfaceType::cellular}}},
       false, false, InterfaceType::cellular},
      {"requires connection", {NetworkPath::Status::requiresConnection, false, false, {}}, false, false,
       InterfaceType::other},
  };
  monitor->startMonitoring();
  loop.runUntilIdle();
  EXPECT_FALSE(monitor->isConnected.value());  // the empty root
  for (const auto& c : cases) {
    monitor->monitor().flip(c.path);
    loop.runUntilIdle();
    EXPECT_EQ(monitor->isConnected.value(), c.connected) << c.name;
    EXPECT_EQ(monitor->isConstrained.value(), c.constrained) << c.name;
    EXPECT_EQ(monitor->connectionType.value(), c.type) << c.name;
  }
}

TEST_F(NetworkFixture, EveryUpdateSendsEvenUnchangedValues) {
  std::vector<bool> connected;
  auto sub = monitor->isConnected.sink([&](bool v) { connected.push_back(v); });
  monitor->pathDidUpdate({NetworkPath::Status::satisfied, false, false, {}});
  monitor->pathDidUpdate({NetworkPath::Status::satisfied, true, false, {}});
  EXPECT_EQ(connected, (std::vector<bool>{true, true, true}));
}

TEST_F(NetworkFixture, UpdatesAfterTheMonitorIsReleasedChangeNothing) {
  monitor->startMonitoring();
  std::vector<bool> connected;
  auto sub = monitor->isConnected.sink([&](bool v) { connected.push_back(v); });
  monitor->monitor().flip(NetworkPath{NetworkPath::Status::satisfied, false, false, {}});
  monitor.reset();
  loop.runUntilIdle();
  EXPECT_EQ(connected, std::vector<bool>{true});
}

}  // namespace
}  // namespace zorb::voice
