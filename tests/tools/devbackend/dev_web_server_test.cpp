#include "tools/devbackend/dev_web_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace zorb::devbackend {
namespace {

// Sends one request on a connection of its own and reads the answer to its end.
std::string fetch(int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "";
  }
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

TEST(DevWebServerTest, KeepsTheNewestRequestsOnly) {
  DevWebServer web;
  ASSERT_TRUE(web.start());
  const std::size_t sent = DevWebServer::kKeptRequests + 20;
  for (std::size_t i = 0; i < sent; ++i) {
    ASSERT_NE(fetch(web.port(), "/suggestions?q=" + std::to_string(i)).find("200 OK"), std::string::npos) << i;
  }
  const auto requests = web.requests();
  ASSERT_EQ(requests.size(), DevWebServer::kKeptRequests);
  EXPECT_EQ(requests.front().rawQuery, "q=20");
  EXPECT_EQ(requests.back().rawQuery, "q=" + std::to_string(sent - 1));
}

}  // namespace
}  // namespace zorb::devbackend
