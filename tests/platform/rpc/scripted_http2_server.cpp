/*
 * Serves scripted HTTP/2 answers from a single thread, with nghttp2 doing the protocol work.
 * serveConnection feeds received bytes to the session, whose callbacks note each request's path
 * and call respond once the request has ended. respond only queues frames or sets fields of
 * Connection; the loop then sends what is queued, writes any raw bytes and closes if told to.
 * Connection belongs to the serving thread, and only the stop flag and the reset count are shared
 * with other threads while it runs.
 */
#include "scripted_http2_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <nghttp2/nghttp2.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorb::rpc::testing {

namespace {

// One response body, which nghttp2 reads piece by piece through readBody; `offset` marks how far
// it has got.
struct Body {
  std::string bytes;
  std::size_t offset = 0;
  // False leaves the stream open after the last byte, which a gRPC answer needs because its status
  // comes later, in trailers.
  bool endStream = true;
};

struct Connection {
  int fd = -1;
  nghttp2_session* session = nullptr;
  std::map<int32_t, std::string> paths;
  // nghttp2 keeps pointers to these bodies after respond returns. A map's elements stay where they
  // are when others are added, so the pointers remain valid.
  std::map<int32_t, Body> bodies;
  bool closeAfterSend = false;
  // Bytes written as they are once nghttp2 has sent what it has.
  std::string raw;
  std::atomic<int>* resets = nullptr;
  // Streams to end with status ok once their time has come.
  std::vector<std::pair<int32_t, std::chrono::steady_clock::time_point>> lateEnds;
};

ssize_t sendCallback(nghttp2_session*, const uint8_t* data, size_t length, int, void* user) {
  auto* c = static_cast<Connection*>(user);
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the test program. A short write is fine, as nghttp2 calls again for the rest.
  const ssize_t n = ::send(c->fd, data, length, MSG_NOSIGNAL);
  return n < 0 ? static_cast<ssize_t>(NGHTTP2_ERR_CALLBACK_FAILURE) : n;
}

ssize_t readBody(nghttp2_session*, int32_t, uint8_t* buf, size_t length, uint32_t* flags,
                 nghttp2_data_source* source, void*) {
  auto* body = static_cast<Body*>(source->ptr);
  const std::size_t n = std::min(length, body->bytes.size() - body->offset);
  std::copy_n(body->bytes.data() + body->offset, n, buf);
  body->offset += n;
  if (body->offset == body->bytes.size()) {
    *flags |= NGHTTP2_DATA_FLAG_EOF;
    // EOF alone would put END_STREAM on the last data frame, and no trailers could follow.
    if (!body->endStream) *flags |= NGHTTP2_DATA_FLAG_NO_END_STREAM;
  }
  return static_cast<ssize_t>(n);
}

int onHeader(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t namelen,
             const uint8_t* value, size_t valuelen, uint8_t, void* user) {
  auto* c = static_cast<Connection*>(user);
  if (frame->hd.type == NGHTTP2_HEADERS &&
      std::string(reinterpret_cast<const char*>(name), namelen) == ":path") {
    c->paths[frame->hd.stream_id] = std::string(reinterpret_cast<const char*>(value), valuelen);
  }
  return 0;
}

nghttp2_nv header(const char* name, const char* value) {
  return nghttp2_nv{reinterpret_cast<uint8_t*>(const_cast<char*>(name)),
                    reinterpret_cast<uint8_t*>(const_cast<char*>(value)), std::strlen(name),
                    std::strlen(value), NGHTTP2_NV_FLAG_NONE};
}

// Runs inside nghttp2_session_mem_recv, where nghttp2 does not allow sending, so it queues the
// answer and leaves the writing to the loop.
void respond(Connection& c, int32_t stream) {
  const std::string path = c.paths[stream];
  Body& body = c.bodies[stream];
  nghttp2_data_provider provider;
  provider.source.ptr = &body;
  provider.read_callback = readBody;
  if (path == "/fault.F/Http503" || path == "/fault.F/Http404") {
    body.bytes = "not a gRPC answer";
    nghttp2_nv nv[] = {header(":status", path.ends_with("503") ? "503" : "404"),
                       header("content-type", "text/plain")};
    nghttp2_submit_response(c.session, stream, nv, 2, &provider);
    return;
  }
  body.endStream = false;
  nghttp2_nv nv[] = {header(":status", "200"), header("content-type", "application/grpc")};
  if (path == "/fault.F/HugePrefix") {
    // A message header announcing 2 GiB - 1 and a few of its bytes; the rest
    // never comes and the connection stays open.
    body.bytes = std::string("\0\x7f\xff\xff\xff", 5) + std::string(16, 'x');
    nghttp2_submit_response(c.session, stream, nv, 2, &provider);
    return;
  }
  if (path == "/fault.F/HugeFrame") {
    // The response headers, then the header of a data frame announcing
    // 16 MiB - 1 bytes (over any largest frame size the client set) and a
    // few of them; the rest never comes and the connection stays open.
    nghttp2_submit_headers(c.session, NGHTTP2_FLAG_END_HEADERS, stream, nullptr, nv, 2, nullptr);
    // Built by hand, as nghttp2 keeps its own frames within the peer's limit. The five bytes are a
    // 24-bit length of 16777215, type 0 (DATA) and no flags.
    c.raw = std::string("\xff\xff\xff\x00\x00", 5);
    // The stream id goes out as four bytes, highest first: stream 1 becomes 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i) c.raw.push_back(static_cast<char>(static_cast<std::uint32_t>(stream) >> (24 - 8 * i)));
    c.raw += std::string("\0\0\0\0\x02hi", 7);
    return;
  }
  // One gRPC message ("hi"), framed, and the stream left open.
  body.bytes = std::string("\0\0\0\0\x02hi", 7);
  nghttp2_submit_response(c.session, stream, nv, 2, &provider);
  if (path == "/fault.F/LateEnd") {
    // The loop sends the trailers on its first pass after this time, and it polls for 5 ms at
    // most.
    c.lateEnds.emplace_back(stream, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
    return;
  }
  if (path == "/fault.F/GoAway") {
    nghttp2_submit_goaway(c.session, NGHTTP2_FLAG_NONE, 0, NGHTTP2_INTERNAL_ERROR, nullptr, 0);
  }
  // Reached for GoAway, Drop and any path not handled above. No trailers are queued, so the client
  // never sees a gRPC status.
  c.closeAfterSend = true;
}

int onFrameRecv(nghttp2_session*, const nghttp2_frame* frame, void* user) {
  auto* c = static_cast<Connection*>(user);
  if (frame->hd.type == NGHTTP2_RST_STREAM) ++*c->resets;
  // END_STREAM sits on the headers of a request without a body and otherwise on its last data
  // frame, so the answer waits for the whole request.
  if ((frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
      (frame->hd.flags & NGHTTP2_FLAG_END_STREAM)) {
    respond(*c, frame->hd.stream_id);
  }
  return 0;
}

}  // namespace

ScriptedHttp2Server::ScriptedHttp2Server() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listenFd_, 8);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket listens and port_ is set, so a client may connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { serve(); });
}

ScriptedHttp2Server::~ScriptedHttp2Server() {
  stopping_ = true;
  // The listening socket is closed only after the join, because the thread still polls it until it
  // sees the flag.
  thread_.join();
  ::close(listenFd_);
}

void ScriptedHttp2Server::serve() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms limit lets the loop look at stopping_ even when nobody connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd >= 0) serveConnection(fd);
  }
}

void ScriptedHttp2Server::serveConnection(int fd) {
  Connection c;
  c.fd = fd;
  c.resets = &resets_;
  nghttp2_session_callbacks* callbacks;
  nghttp2_session_callbacks_new(&callbacks);
  nghttp2_session_callbacks_set_send_callback(callbacks, sendCallback);
  nghttp2_session_callbacks_set_on_header_callback(callbacks, onHeader);
  nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, onFrameRecv);
  nghttp2_session_server_new(&c.session, callbacks, &c);
  // The session has its own copy of the callbacks by now.
  nghttp2_session_callbacks_del(callbacks);
  // A SETTINGS frame, even an empty one, has to be the first thing an HTTP/2 server sends.
  nghttp2_submit_settings(c.session, NGHTTP2_FLAG_NONE, nullptr, 0);
  nghttp2_session_send(c.session);

  uint8_t buf[16384];
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 5);
    for (auto it = c.lateEnds.begin(); it != c.lateEnds.end();) {
      if (std::chrono::steady_clock::now() < it->second) {
        ++it;
        continue;
      }
      nghttp2_nv status[] = {header("grpc-status", "0")};
      nghttp2_submit_trailer(c.session, it->first, status, 1);
      it = c.lateEnds.erase(it);
    }
    // Sends before looking at `ready`, so that late trailers go out even when the client is
    // silent.
    if (nghttp2_session_send(c.session) != 0) break;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    if (nghttp2_session_mem_recv(c.session, buf, static_cast<size_t>(n)) < 0) break;
    if (nghttp2_session_send(c.session) != 0) break;
    // Raw bytes follow nghttp2's own output, so the response headers reach the client before the
    // handmade frame on the same stream.
    if (!c.raw.empty()) {
      (void)!::send(fd, c.raw.data(), c.raw.size(), MSG_NOSIGNAL);
      c.raw.clear();
    }
    if (c.closeAfterSend) break;
    if (!nghttp2_session_want_read(c.session) && !nghttp2_session_want_write(c.session)) break;
  }
  nghttp2_session_del(c.session);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace zorb::rpc::testing
