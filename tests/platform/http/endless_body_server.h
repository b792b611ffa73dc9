// An HTTP server on 127.0.0.1 for tests of body caps: it answers every
// request with 200 and a body of zero bytes that goes on until the client
// hangs up (or `bodyBytes` are sent), with or without announcing its length,
// and counts what it sent. A client that keeps reading would take gigabytes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorb::http::testing {

class EndlessBodyServer {
 public:
  struct Options {
    std::uint64_t bodyBytes = std::uint64_t{2} << 30;
    // Sends "Content-Length: <bodyBytes>"; otherwise the body ends with the
    // connection.
    bool announceLength = false;
    std::string contentType = "image/png";
  };

  explicit EndlessBodyServer(Options options);
  ~EndlessBodyServer();

  // "http://127.0.0.1:<port>/" + path.
  std::string url(const std::string& path = "picture.png") const;
  // Connections accepted so far (a client has its answer only after that).
  std::size_t connections() const;
  // Waits (up to ten seconds) until `count` connections have ended, and
  // gives the body bytes each one sent, in the order they ended.
  std::optional<std::vector<std::uint64_t>> waitForEnded(std::size_t count) const;

 private:
  void serve(int fd);

  Options options_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::thread> sessions_;
  std::vector<std::uint64_t> ended_;
  bool stopping_ = false;
};

}  // namespace zorb::http::testing
