// A tiny plaintext HTTP/2 server on 127.0.0.1 (nghttp2) that answers with the
// HTTP-level faults a gRPC server never produces, chosen by the request path:
//   /fault.F/Http503  status 503, no gRPC status, a text body
//   /fault.F/Http404  status 404, no gRPC status
//   /fault.F/GoAway   gRPC response headers and one message, then GOAWAY and
//                     the connection closed, the stream never finished
//   /fault.F/Drop     gRPC response headers and one message, then the
//                     connection closed without a word
//   /fault.F/LateEnd  gRPC response headers and one message, then the
//                     status ok some 50 ms later
//   /fault.F/HugePrefix  gRPC response headers and the start of a message
//                     announced at 2 GiB, then nothing; the connection
//                     stays open
//   /fault.F/HugeFrame  gRPC response headers and the header of a data frame
//                     announcing 16 MiB - 1 bytes, with a few of them; the
//                     connection stays open
// One thread serves one connection at a time.
#pragma once

#include <atomic>
#include <thread>

namespace zorb::rpc::testing {

class ScriptedHttp2Server {
 public:
  ScriptedHttp2Server();
  ~ScriptedHttp2Server();

  int port() const { return port_; }
  // How many streams the client has reset (RST_STREAM frames received).
  int resets() const { return resets_.load(); }

 private:
  void serve();
  void serveConnection(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> resets_{0};
  std::thread thread_;
};

}  // namespace zorb::rpc::testing
