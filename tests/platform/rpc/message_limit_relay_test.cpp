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

// Waits up to `limit` for at most `most` relay threads: one whose relay has
// gone is only returning, and leaves in the moment the system takes to remove it.
int relayThreadsAfter(int most, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (relayThreads() > most && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  // A thread left running past the relay frees the TLS context on its own,
  // possibly after the program's end has cleaned up the TLS library.
  // The relays of the cases before this one in the program are gone, but
  // their last threads may still be returning.
  ASSERT_EQ(relayThreadsAfter(0, std::chrono::milliseconds(500)), 0);
  testing::ScriptedHttp2Server server;
  auto relay = MessageLimitRelay::start({.host = "127.0.0.1", .port = server.port(), .tls = false}, 1024);
  ASSERT_TRUE(relay.ok()) << relay.error().describe();
  const int client = connectTo((*relay)->port());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (relayThreads() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(relayThreads(), 2);  // the acceptor and the connection's thread
  (*relay).reset();
  // Not the seconds of a stuck thread.
  EXPECT_EQ(relayThreadsAfter(0, std::chrono::milliseconds(500)), 0);
  ::close(client);
}

}  // namespace
}  // namespace zorb::rpc
