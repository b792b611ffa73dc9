#include "platform/network/tcp_reach.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zorb::network {
namespace {

using namespace std::chrono_literals;

// A socket on a free loopback port, closed at the end; `listens` false
// holds the port bound but not listening: connections to it are refused,
// and no other program can take it while it is held, as it could a port
// that was closed.
struct LoopbackPort {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  explicit LoopbackPort(bool listens) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && (!listens || ::listen(fd, 1) == 0) &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
  }
  ~LoopbackPort() { ::close(fd); }
};

TEST(TcpReachTest, AListeningPortIsReachedAndAClosedOneSaysWhyNot) {
  {
    LoopbackPort listener(/*listens=*/true);
    ASSERT_NE(listener.port, 0);
    EXPECT_TRUE(reachTcp("127.0.0.1", listener.port, 2s));
    EXPECT_TRUE(reachTcp("localhost", listener.port, 2s)) << "a name, each of its addresses tried";
  }
  LoopbackPort closed(/*listens=*/false);
  ASSERT_NE(closed.port, 0);
  Result<void> refused = reachTcp("127.0.0.1", closed.port, 2s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().domain(), "network");
  EXPECT_EQ(refused.error().message(), "Connection refused");
  Result<void> unknown = reachTcp("no-such-host.invalid", 80, 2s);
  ASSERT_FALSE(unknown);
  EXPECT_FALSE(unknown.error().message().empty());
}

}  // namespace
}  // namespace zorb::network
