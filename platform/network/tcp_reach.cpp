#include "platform/network/tcp_reach.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace zorb::network {

namespace {

// Connects to one address within `limit`: 0, or the errno of the failure.
int connectWithin(const addrinfo& address, std::chrono::milliseconds limit) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) return errno;
  int failure = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    failure = errno;
    if (failure == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      const int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
      if (ready == 0) {
        failure = ETIMEDOUT;
      } else if (ready < 0) {
        failure = errno;
      } else {
        socklen_t size = sizeof failure;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
      }
    }
  }
  ::close(fd);
  // A reset comes only on a connection that was open: the server took it
  // and dropped it at once, which still answers on the port (a port nobody
  // listens on refuses the connection instead).
  return failure == ECONNRESET ? 0 : failure;
}

}  // namespace

Result<void> reachTcp(const std::string& name, int port, std::chrono::milliseconds limit) {
  auto refuse = [](const std::string& why) { return Error("network", why); };
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_UNSPEC;
  addrinfo* found = nullptr;
  std::string host = name;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); status != 0) {
    return refuse(status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status));
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  int failure = ENOENT;
  for (const addrinfo* address = found; address; address = address->ai_next) {
    failure = connectWithin(*address, limit);
    if (failure == 0) return {};
  }
  return refuse(failure == ETIMEDOUT ? "no answer within " + std::to_string(limit.count() / 1000) + " s"
                                     : std::string(std::strerror(failure)));
}

}  // namespace zorb::network
