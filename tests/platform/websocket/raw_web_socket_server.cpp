#include "raw_web_socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/foundation/base64.h"

namespace zorb::websocket::testing {

namespace {

std::string headerValue(const std::string& head, const std::string& lowerName) {
  std::size_t start = 0;
  while (start < head.size()) {
    const std::size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == lowerName) {
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        return line.substr(v);
      }
    }
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return {};
}
}  // namespace

std::string RawConnection::readRequestHead() {
  char c;
  while (head_.find("\r\n\r\n") == std::string::npos) {
    if (::recv(fd_, &c, 1, 0) != 1) return {};
    head_.push_back(c);
  }
  return head_;
}

void RawConnection::acceptUpgrade(std::string_view extraHeaders) {
  const std::string key = headerValue(head_, "sec-websocket-key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  const std::string accept = foundation::base64Encode(std::span<const std::uint8_t>(digest, SHA_DIGEST_LENGTH));
  writeRaw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           accept + "\r\n" + std::string(extraHeaders) + "\r\n");
}

void RawConnection::writeRaw(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void RawConnection::sendFrame(std::uint8_t opcode, std::string_view payload, bool fin) {
  std::string frame;
  frame.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(payload.size()));
  } else if (payload.size() <= 0xffff) {
    frame.push_back(static_cast<char>(126));
    frame.push_back(static_cast<char>(payload.size() >> 8));
    frame.push_back(static_cast<char>(payload.size() & 0xff));
  } else {
    frame.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((payload.size() >> shift) & 0xff));
  }
  frame.append(payload);
  writeRaw(frame);
}

void RawConnection::sendClose(std::uint16_t code, std::string_view reason) {
  std::string payload;
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xff));
  payload.append(reason);
  sendFrame(0x8, payload);
}

bool RawConnection::readExactly(char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd_, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

std::optional<RawConnection::Frame> RawConnection::readFrame() {
  unsigned char header[2];
  if (!readExactly(reinterpret_cast<char*>(header), 2)) return std::nullopt;
  Frame f;
  f.fin = (header[0] & 0x80) != 0;
  f.opcode = header[0] & 0x0f;
  f.masked = (header[1] & 0x80) != 0;
  std::uint64_t length = header[1] & 0x7f;
  if (length == 126 || length == 127) {
    unsigned char ext[8];
    const std::size_t n = length == 126 ? 2 : 8;
    if (!readExactly(reinterpret_cast<char*>(ext), n)) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | ext[i];
  }
  unsigned char mask[4] = {0, 0, 0, 0};
  if (f.masked && !readExactly(reinterpret_cast<char*>(mask), 4)) return std::nullopt;
  f.payload.resize(length);
  if (length > 0 && !readExactly(f.payload.data(), length)) return std::nullopt;
  for (std::size_t i = 0; i < length; ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ mask[i % 4]);
  return f;
}

std::uint16_t RawConnection::closeCodeOf(const Frame& frame) {
  if (frame.payload.size() < 2) return 1005;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(frame.payload[0]) << 8) |
                                    static_cast<unsigned char>(frame.payload[1]));
}

void RawConnection::closeSocket() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

RawWebSocketServer::RawWebSocketServer(Script script) : script_(std::move(script)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 16);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      timeval timeout{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      std::lock_guard lock(mutex_);
      sessions_.emplace_back([this, fd] {
        RawConnection connection(fd);
        script_(connection);
        {
          std::lock_guard lock(mutex_);
          heads_.push_back(connection.requestHead());
          ++finished_;
        }
        finishedChanged_.notify_all();
        connection.closeSocket();
      });
    }
  });
}

RawWebSocketServer::~RawWebSocketServer() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptor_.join();
  std::vector<std::thread> sessions;
  {
    std::lock_guard lock(mutex_);
    sessions.swap(sessions_);
  }
  for (auto& t : sessions) t.join();
}

std::string RawWebSocketServer::url(std::string_view path) const {
  return "ws://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawWebSocketServer::requestHeads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

bool RawWebSocketServer::waitForFinished(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return finishedChanged_.wait_for(lock, std::chrono::seconds(5), [&] { return finished_ >= count; });
}

}  // namespace zorb::websocket::testing
