// A websocket server for tests that is written byte by byte: each accepted
// connection runs a script on its own thread with blocking reads and writes,
// so a test can answer the upgrade as it likes and send any frame, well
// formed or not. Listens on 127.0.0.1; reads time out after five seconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zorb::websocket::testing {

class RawConnection {
 public:
  explicit RawConnection(int fd) : fd_(fd) {}

  // The upgrade request's head (through the blank line); empty on EOF.
  std::string readRequestHead();
  // Answers 101 with the accept key of the request read last.
  void acceptUpgrade(std::string_view extraHeaders = {});
  void writeRaw(std::string_view bytes);
  // One frame from the server (unmasked).
  void sendFrame(std::uint8_t opcode, std::string_view payload, bool fin = true);
  void sendClose(std::uint16_t code, std::string_view reason);

  struct Frame {
    std::uint8_t opcode = 0;
    bool fin = true;
    bool masked = false;
    std::string payload;
  };
  // The client's next frame; none on EOF or time-out.
  std::optional<Frame> readFrame();
  // The close code of a close frame's payload (1005 when it has none).
  static std::uint16_t closeCodeOf(const Frame& frame);
  void closeSocket();

  const std::string& requestHead() const { return head_; }

 private:
  bool readExactly(char* out, std::size_t n);

  int fd_;
  std::string head_;
  std::string buffered_;
};

class RawWebSocketServer {
 public:
  using Script = std::function<void(RawConnection&)>;

  explicit RawWebSocketServer(Script script);
  ~RawWebSocketServer();

  int port() const { return port_; }
  std::string url(std::string_view path = "/ws") const;
  // Request heads of the connections so far.
  std::vector<std::string> requestHeads() const;
  // Waits (up to five seconds) until `count` connections have ended.
  bool waitForFinished(std::size_t count) const;

 private:
  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable finishedChanged_;
  std::vector<std::thread> sessions_;
  std::vector<std::string> heads_;
  std::size_t finished_ = 0;
};

}  // namespace zorb::websocket::testing
