/*
 * Checks that the time used for signing spans follows a time server after a sync and falls back to
 * device time without one. A small UDP server on a thread of its own answers real requests over
 * loopback with a chosen offset. The client side runs on a virtual clock and a background loop, so
 * a query happens only when the test turns that loop. Log lines are collected through the system
 * log sink.
 */
#include "app/telemetry/chronosphere_ntp_provider.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>

#include "app/telemetry/system_log.h"
#include "platform/ntp/sntp_client.h"
#include "platform/runtime/main_loop.h"

namespace zorb::telemetry {
namespace {

// Answers every request on 127.0.0.1 with the client's time plus `ahead`.
class AheadTimeServer {
 public:
  AheadTimeServer(runtime::Clock& clock, double ahead) : clock_(clock), ahead_(ahead) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, once the socket and port are set.
    thread_ = std::thread([this] {
      for (;;) {
        std::array<std::uint8_t, 48> req{}, reply{};
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        // The loop's one way out is a receive that returns zero or less, so the join in the
        // destructor relies on shutting down the socket to end a waiting call.
        if (::recvfrom(fd_, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl) <= 0) return;
        // In SNTP the first byte packs version 4 and mode 4 (server): 32 + 4 = 36, with no leap
        // warning.
        reply[0] = (4 << 3) | 4;
        // Stratum 1 marks a primary server; a zero here would mean an unusable reply.
        reply[1] = 1;
        // The client's transmit time, bytes 40 to 47, goes back as the origin time in bytes 24 to
        // 31, by which a client can match a reply to its request.
        std::copy(req.begin() + 40, req.end(), reply.begin() + 24);
        const double t = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count() + ahead_;
        std::uint64_t ts = ntp::toNtpTimestamp(t);
        // Bytes 32 and 40 begin the receive and transmit times. Both get the same value, so with
        // the virtual clock standing still the offset is (0.12345 + 0.12345) / 2 = 0.12345.
        for (int at : {32, 40}) {
          std::uint64_t v = ts;
          // Writes the 64-bit value in network order by filling from the last byte back, lowest
          // eight bits first.
          for (int i = 7; i >= 0; --i, v >>= 8) reply[at + i] = static_cast<std::uint8_t>(v & 0xFF);
        }
        ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
      }
    });
  }
  ~AheadTimeServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  runtime::Clock& clock_;
  double ahead_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST(ChronosphereNTPProvider, SignsWithServerTimeAfterASyncAndLogsTheOffset) {
  std::vector<std::string> lines;
  setSystemLogSink([&](std::string_view l) { lines.emplace_back(l); });
  runtime::VirtualClock clock;
  runtime::MainLoop background(clock);
  AheadTimeServer server(clock, 0.12345);
  auto network = std::make_shared<NetworkClockWrapper>(clock, background, server.port());
  ChronosphereNTPProvider provider(network, clock, "127.0.0.1");
  const double device = std::chrono::duration<double>(clock.wallNow().time_since_epoch()).count();
  EXPECT_EQ(provider.now(), device);  // device time before any sync
  provider.synchronize();
  EXPECT_TRUE(lines.empty());  // the query runs on the background executor
  background.runUntilIdle();
  // The sink refers to the local list, so it is removed before the ASSERT below can leave the test
  // early.
  setSystemLogSink(nullptr);
  ASSERT_TRUE(network->now().has_value());
  // Converting to and from NTP timestamps rounds, hence a tolerance instead of equality.
  EXPECT_NEAR(provider.now() - device, 0.12345, 1e-6);
  EXPECT_EQ(lines, (std::vector<std::string>{"[NTP Sync] Complete. Signing spans with server time.",
                                             "(0.123s difference with device time)"}));
}

TEST(ChronosphereNTPProvider, WithoutAPoolDeviceTimeStays) {
  std::vector<std::string> lines;
  setSystemLogSink([&](std::string_view l) { lines.emplace_back(l); });
  runtime::VirtualClock clock;
  runtime::MainLoop background(clock);
  auto network = std::make_shared<NetworkClockWrapper>(clock, background);
  ChronosphereNTPProvider provider(network, clock, "");
  // Coming to the foreground starts a sync as well; with an empty pool name it must end in the
  // failure line and set no network time.
  provider.applicationWillEnterForeground();
  background.runUntilIdle();
  setSystemLogSink(nullptr);
  EXPECT_FALSE(network->now().has_value());
  EXPECT_EQ(lines, (std::vector<std::string>{"[NTP Sync] Failed. Device time in use."}));
}

}  // namespace
}  // namespace zorb::telemetry
