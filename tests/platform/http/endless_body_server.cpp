#include "endless_body_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace zorb::http::testing {

EndlessBodyServer::EndlessBodyServer(Options options) : options_(std::move(options)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 16) == 0 &&
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = ntohs(address.sin_port);
  }
  acceptor_ = std::thread([this] {
    for (;;) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 50) < 0) return;
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!(ready.revents & POLLIN)) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) sessions_.emplace_back([this, fd] { serve(fd); });
    }
  });
}

EndlessBodyServer::~EndlessBodyServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  acceptor_.join();
  for (auto& session : sessions_) session.join();
  ::close(listener_);
}

std::string EndlessBodyServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void EndlessBodyServer::serve(int fd) {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head.push_back(c);
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: " + options_.contentType + "\r\n";
  if (options_.announceLength) reply += "Content-Length: " + std::to_string(options_.bodyBytes) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  const std::string chunk(64 * 1024, '\0');
  std::uint64_t sent = 0;
  while (sent < options_.bodyBytes) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    // A client that stopped reading without hanging up ends the body too.
    pollfd writable{fd, POLLOUT, 0};
    if (::poll(&writable, 1, 5000) <= 0 || !(writable.revents & POLLOUT)) break;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), options_.bodyBytes - sent));
    const ssize_t n = ::send(fd, chunk.data(), want, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    sent += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  ended_.push_back(sent);
  changed_.notify_all();
}

std::size_t EndlessBodyServer::connections() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::optional<std::vector<std::uint64_t>> EndlessBodyServer::waitForEnded(std::size_t count) const {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return ended_.size() >= count; })) return std::nullopt;
  return ended_;
}

}  // namespace zorb::http::testing
