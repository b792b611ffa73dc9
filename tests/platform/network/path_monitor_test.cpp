/*
 * Builds small folder trees shaped like the system's network folder and checks what PathMonitor
 * makes of them. The first tests call readPath directly for the status, kinds and order of
 * interfaces. The last one runs a monitor on a virtual clock, so polling takes no real time, and
 * counts the paths its handler receives as the folder or the override changes.
 */
#include "platform/network/path_monitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zorb::network {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder laid out like /sys/class/net.
struct FakeSysfs {
  // The process id and the test's name keep test runs that share the temporary folder apart.
  fs::path root = fs::temp_directory_path() / ("zorb-net-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  FakeSysfs() { fs::create_directories(root); }
  ~FakeSysfs() { fs::remove_all(root); }
  // Calling this again for the same name rewrites its state and type, which is how a test takes an
  // interface down. An empty `carrier` writes no such file, and one from an earlier call stays.
  void add(const std::string& name, const std::string& state, const std::string& type = "1", bool wireless = false,
           const std::string& carrier = "") {
    const auto folder = root / name;
    fs::create_directories(folder);
    std::ofstream(folder / "operstate") << state << "\n";
    std::ofstream(folder / "type") << type << "\n";
    if (!carrier.empty()) std::ofstream(folder / "carrier") << carrier << "\n";
    if (wireless) fs::create_directories(folder / "wireless");
  }
};

TEST(PathMonitorTest, InterfacesAreTypedAndOrderedFromSysfs) {
  FakeSysfs sysfs;
  sysfs.add("lo", "unknown", "772", false, "1");
  sysfs.add("eth0", "up");
  // wlan0 has the same type number as eth0; only its name and its wireless folder set it apart.
  sysfs.add("wlan0", "up", "1", true);
  sysfs.add("wwan0", "up", "519");
  sysfs.add("eth1", "down");
  // The state "unknown" does not rule an interface out: tun0 and lo, both with carrier 1, are
  // expected in the list, while eth1, which is down, is not.
  sysfs.add("tun0", "unknown", "65534", false, "1");
  const NetworkPath path = PathMonitor::readPath(sysfs.root.string());
  EXPECT_EQ(path.status, NetworkPath::Status::satisfied);
  EXPECT_TRUE(path.isExpensive);
  // The comparison is exact in order too: wifi comes before wired although eth0 was added first,
  // and loopback comes last.
  const std::vector<NetworkInterface> expected = {{"wlan0", InterfaceType::wifi},
                                                  {"eth0", InterfaceType::wiredEthernet},
                                                  {"wwan0", InterfaceType::cellular},
                                                  {"tun0", InterfaceType::other},
                                                  {"lo", InterfaceType::loopback}};
  EXPECT_EQ(path.availableInterfaces, expected);
}

TEST(PathMonitorTest, OnlyLoopbackOrNothingIsUnsatisfied) {
  FakeSysfs sysfs;
  EXPECT_EQ(PathMonitor::readPath(sysfs.root.string()).status, NetworkPath::Status::unsatisfied);
  sysfs.add("lo", "unknown", "772", false, "1");
  sysfs.add("eth0", "down");
  const auto path = PathMonitor::readPath(sysfs.root.string());
  EXPECT_EQ(path.status, NetworkPath::Status::unsatisfied);
  // Loopback is still listed although it does not make the path satisfied.
  ASSERT_EQ(path.availableInterfaces.size(), 1u);
  // A folder that does not exist reads as no interfaces rather than throwing.
  EXPECT_EQ(PathMonitor::readPath("/nonexistent/zorb").availableInterfaces.size(), 0u);
}

TEST(PathMonitorTest, DeliversAtStartThenChangesFlipsAndPolls) {
  FakeSysfs sysfs;
  sysfs.add("eth0", "up");
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  PathMonitor monitor(sysfs.root.string(), 2s);
  std::vector<NetworkPath> paths;
  monitor.setUpdateHandler([&](const NetworkPath& p) { paths.push_back(p); });
  monitor.start(loop);
  loop.runUntilIdle();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].status, NetworkPath::Status::satisfied);

  // Five poll intervals pass here, so the handler must be called on a difference and not on each
  // poll.
  loop.advance(10s);  // unchanged: nothing more
  EXPECT_EQ(paths.size(), 1u);

  // A default path is unsatisfied, which makes it an offline override.
  NetworkPath offline;
  monitor.flip(offline);
  loop.runUntilIdle();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].status, NetworkPath::Status::unsatisfied);
  // Clearing the override brings back the folder's satisfied path, itself a change and so a third
  // delivery.
  monitor.flip(std::nullopt);
  loop.runUntilIdle();
  EXPECT_EQ(paths.size(), 3u);

  sysfs.add("eth0", "down");
  // One full interval is enough for the next poll to see the rewritten state.
  loop.advance(2s);
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[3].status, NetworkPath::Status::unsatisfied);
}

}  // namespace
}  // namespace zorb::network
