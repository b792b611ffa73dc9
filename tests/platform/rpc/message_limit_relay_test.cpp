#include "platform/rpc/message_limit_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "scripted_http2_server.h"

namespace zorb::rpc {
namespace {

// The threads of this process with the relay's thread name.
int relayThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "rpc-relay") ++n;
  }
  return n;
}

// Waits until `n` relay threads run (for at most a minute, which only a fault
// takes); how many run then.
int relayThreadsOnceThere(int n) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (relayThreads() != n && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return relayThreads();
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST(MessageLimitRelayTest, NoThreadOfTheRelayOutlivesIt) {
  // A thread left running past the relay may still be in the TLS library's
  // thread clean-up when the program's end cleans up the library itself.
  // The clients of the cases before this one may let go of their relays a
  // moment after their case, once gRPC is done with their last calls.
  ASSERT_EQ(relayThreadsOnceThere(0), 0);
  testing::ScriptedHttp2Server server;
  auto relay = MessageLimitRelay::start({.host = "127.0.0.1", .port = server.port(), .tls = false}, 1024);
  ASSERT_TRUE(relay.ok()) << relay.error().describe();
  const int client = connectTo((*relay)->port());
  EXPECT_EQ(relayThreadsOnceThere(2), 2);  // the acceptor and the connection's thread
  (*relay).reset();
  EXPECT_EQ(relayThreads(), 0);  // joined, not only on their way out
  ::close(client);
}

}  // namespace
}  // namespace zorb::rpc
