/*
 * Checks SntpClient over real UDP on loopback against a small server that runs on its own thread.
 * The server builds a valid reply to each request and then lets a test's function alter or
 * withhold it. One test shifts the server's clock to check the computed offset, another spoils one
 * aspect of the reply at a time, and the last converts timestamps there and back.
 */
#include "platform/ntp/sntp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <thread>

namespace zorb::ntp {
namespace {

using namespace std::chrono_literals;

// A UDP time server on 127.0.0.1 that answers each request through `shape`.
class LoopbackTimeServer {
 public:
  using Shape = std::function<void(std::array<std::uint8_t, 48>& reply, bool& send)>;

  // The address leaves the port at 0, so the system picks a free one and getsockname reads it
  // back. The thread starts last because serve() uses the socket and `shape_` at once.
  explicit LoopbackTimeServer(Shape shape) : shape_(std::move(shape)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackTimeServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // The thread uses this object's members, so it must end before they go; destroying a joinable
    // std::thread would also terminate the program.
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    for (;;) {
      std::array<std::uint8_t, 48> request{};
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(fd_, request.data(), request.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &len);
      // An error on the socket ends the loop, and with it the thread; an empty datagram does so
      // too.
      if (n <= 0) return;
      std::array<std::uint8_t, 48> reply{};
      // The byte packs leap indicator (2 bits), version (3 bits) and mode (3 bits): leap 0,
      // version 4 and mode 4 give 36.
      reply[0] = (0 << 6) | (4 << 3) | 4;  // server
      reply[1] = 2;                          // stratum
      // The client's transmit time goes back as the originate time, which ties the reply to its
      // request.
      std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);  // originate
      bool send = true;
      // This runs after the valid fields are filled in, so a test needs to touch only what it
      // wants wrong. It runs on the server's thread.
      shape_(reply, send);
      if (send) ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }

  Shape shape_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

void writeU64(std::uint8_t* p, std::uint64_t v) {
  // Writes the highest byte first, as network order wants: 0x0102 ends with p[6] = 1 and p[7] = 2.
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

// The server's clock runs `ahead` seconds ahead of the client's virtual one.
LoopbackTimeServer::Shape serverAhead(runtime::Clock& clock, double ahead) {
  return [&clock, ahead](std::array<std::uint8_t, 48>& reply, bool&) {
    const double now = std::chrono::duration<double>(clock.wallNow().time_since_epoch()).count() + ahead;
    // Receive and transmit times are equal, so the server appears to take no time to answer.
    writeU64(reply.data() + 32, toNtpTimestamp(now));
    writeU64(reply.data() + 40, toNtpTimestamp(now));
  };
}

TEST(SntpClient, OffsetIsTheServersLeadOverTheLocalClock) {
  runtime::VirtualClock clock;  // the wall clock stands still: round trip 0
  LoopbackTimeServer server(serverAhead(clock, 2.5));
  SntpClient client(clock);
  auto sample = client.query("127.0.0.1", server.port(), 4, 2000ms);
  ASSERT_TRUE(sample.ok()) << sample.error().describe();
  // With no time passing at the client, both differences are 2.5 and their mean is (2.5 + 2.5) / 2
  // = 2.5.
  EXPECT_NEAR(sample.value().offsetSeconds, 2.5, 1e-6);
}

TEST(SntpClient, BadAnswersAreErrors) {
  runtime::RealClock& clock = runtime::RealClock::shared();
  // The lambdas capture nothing, so they convert to plain function pointers. A wrong originate
  // time ends like silence: the reply is not accepted as an answer and the query runs out of time.
  static const struct { const char* name; void (*spoil)(std::array<std::uint8_t, 48>&, bool&); const char* error; } cases[] = {
      {"unsynchronised", [](auto& r, bool&) { r[1] = 0; }, "server is not synchronised"},
      {"alarm leap", [](auto& r, bool&) { r[0] = static_cast<std::uint8_t>((3 << 6) | (4 << 3) | 4); },
       "server is not synchronised"},
      {"client mode", [](auto& r, bool&) { r[0] = (4 << 3) | 3; }, "answer is not from a server"},
      {"wrong originate", [](auto& r, bool&) { r[24] ^= 0xFF; }, "no answer in time"},
      {"silent", [](auto&, bool& send) { send = false; }, "no answer in time"},
  };
  for (const auto& c : cases) {
    LoopbackTimeServer server([&c](std::array<std::uint8_t, 48>& reply, bool& send) { c.spoil(reply, send); });
    SntpClient client(clock);
    auto sample = client.query("127.0.0.1", server.port(), 1, 100ms);
    ASSERT_FALSE(sample.ok()) << c.name;
    EXPECT_EQ(sample.error().message(), c.error) << c.name;
  }
  SntpClient client(clock);
  // An empty host has an error of its own, and no server is running for this check.
  EXPECT_EQ(client.query("", 123, 1, 100ms).error().message(), "no time server configured");
}

TEST(SntpClient, TimestampsRoundTrip) {
  // NTP counts seconds from 1900 in 32 bits. The last value becomes 4102444800 + 2208988800 =
  // 6311433600, which wraps to 2016466304, so converting back has to restore the lost 2^32
  // seconds.
  for (double t : {0.0, 1700000000.25, 4102444800.5}) {
    // Near 4.1e9 neighbouring doubles are about 4.8e-7 apart, so the tolerance is only about two
    // steps.
    EXPECT_NEAR(fromNtpTimestamp(toNtpTimestamp(t)), t, 1e-6);
  }
}

}  // namespace
}  // namespace zorb::ntp
