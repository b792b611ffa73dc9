#include "platform/rpc/message_limit_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nghttp2/nghttp2.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rpc/http2_frames.h"
#include "platform/rpc/server_certificate_check.h"

namespace zorb::rpc {

namespace {

// HTTP/2 framing (RFC 9113).
constexpr std::uint8_t kDataFrame = 0x0;
constexpr std::uint8_t kHeadersFrame = 0x1;
constexpr std::uint8_t kResetFrame = 0x3;
constexpr std::uint8_t kSettingsFrameType = 0x4;
constexpr std::uint8_t kPingFrame = 0x6;
constexpr std::uint8_t kGoAwayFrame = 0x7;
constexpr std::uint8_t kWindowUpdateFrame = 0x8;
constexpr std::uint8_t kContinuationFrame = 0x9;
constexpr std::uint8_t kEndStream = 0x1;
constexpr std::uint8_t kAckFlag = 0x1;
constexpr std::uint8_t kEndHeaders = 0x4;
constexpr std::uint8_t kPadded = 0x8;
constexpr std::uint8_t kPriority = 0x20;
constexpr std::uint32_t kInternalError = 0x2;
constexpr std::uint32_t kFrameSizeError = 0x6;
constexpr std::uint32_t kCancel = 0x8;
constexpr std::uint32_t kEnhanceYourCalm = 0xb;

// Reads stop while this much waits to be written the other way.
constexpr std::size_t kBufferLimit = 1 << 20;
// The most of a checked reply held back until its trailers (see fromServer).
constexpr std::size_t kHoldLimit = 16 * 1024;
// How long a checked reply waits for its trailers at most.
constexpr auto kHoldTime = std::chrono::milliseconds(1);
constexpr auto kConnectTimeout = std::chrono::seconds(20);
// How long a connection whose server could not be reached safely answers
// the channel's calls with the cause before it goes away.
constexpr auto kFailureAnswerTime = std::chrono::seconds(1);
// The largest header table the channel's request headers may use.
constexpr std::size_t kLargestHeaderTable = 1 << 24;

// A frame with a 4-byte payload: RST_STREAM's error code or WINDOW_UPDATE's increment.
std::string frameOf(std::uint8_t type, std::uint32_t stream, std::uint32_t value) {
  std::string f(kFrameHeaderSize + 4, '\0');
  f[2] = 4;
  f[3] = static_cast<char>(type);
  for (int i = 0; i < 4; ++i) {
    f[5 + i] = static_cast<char>(stream >> (24 - 8 * i));
    f[9 + i] = static_cast<char>(value >> (24 - 8 * i));
  }
  return f;
}

// Where each stream's reply is in its gRPC framing.
struct MessageState {
  MessageFraming framing;
  bool reset = false;
  // The reply of a checked unary call: its messages so far, and the body of
  // the one being read while it is to be checked.
  std::shared_ptr<MessageLimitRelay::CheckedReply> checked;
  int messages = 0;
  bool collecting = false;
  std::string body;
};

// What a server's data frame means for its stream.
enum class Verdict { pass, tooLarge, refused };

// The frame header of `type` with `flags` for a payload of `length` bytes.
std::string frameHeaderOf(std::uint32_t length, std::uint8_t type, std::uint8_t flags, std::uint32_t stream) {
  std::string f(kFrameHeaderSize, '\0');
  for (int i = 0; i < 3; ++i) f[i] = static_cast<char>(length >> (16 - 8 * i));
  f[3] = static_cast<char>(type);
  f[4] = static_cast<char>(flags);
  for (int i = 0; i < 4; ++i) f[5 + i] = static_cast<char>(stream >> (24 - 8 * i));
  return f;
}

}  // namespace

// The relay's threads. Each one notes, as the last thing it does, that it has
// finished; the relay joins the finished ones, so a thread it has joined is
// gone, thread-local clean-up (the TLS library's included) done, and none
// runs on past the relay into the TLS library's own clean-up at exit.
struct RelayThreads {
  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_map<std::thread::id, std::thread> started;  // not joined yet
  std::vector<std::thread::id> finished;                      // of those, the ones that have finished

  // Takes out the threads that have finished, to be joined without the lock.
  std::vector<std::thread> takeFinished() {
    std::vector<std::thread> done;
    for (const std::thread::id id : finished) {
      if (auto it = started.find(id); it != started.end()) {
        done.push_back(std::move(it->second));
        started.erase(it);
      }
    }
    finished.clear();
    return done;
  }
};

namespace {
class Connection;
}  // namespace

struct MessageLimitRelay::State {
  std::shared_ptr<RelayThreads> threads = std::make_shared<RelayThreads>();
  Upstream upstream;
  std::size_t maxMessageSize = 0;
  SSL_CTX* tls = nullptr;
  int listener = -1;
  int wake[2] = {-1, -1};  // readable once the relay stops
  std::atomic<int> upstreamConnections{0};
  // Checked replies whose requests have not come through yet, by id.
  std::mutex watchedMutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<CheckedReply>> watched;  // guarded by watchedMutex
  std::uint64_t nextWatch = 1;                                               // guarded by watchedMutex
  // The connections relaying now; one leaves the list before it goes.
  std::mutex connectionsMutex;
  std::vector<Connection*> connections;  // guarded by connectionsMutex

  std::shared_ptr<CheckedReply> take(std::string_view id) {
    std::uint64_t key = 0;
    for (char c : id) {
      if (c < '0' || c > '9') return nullptr;
      key = key * 10 + static_cast<std::uint64_t>(c - '0');
    }
    std::lock_guard lock(watchedMutex);
    auto it = watched.find(key);
    if (it == watched.end()) return nullptr;
    auto reply = std::move(it->second);
    watched.erase(it);
    return reply;
  }

  ~State() {
    if (tls) SSL_CTX_free(tls);
    for (int fd : {listener, wake[0], wake[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
};

namespace {

// Whether this thread is one of a relay's, which may hold a connection's
// lock while it runs a reply's check.
thread_local bool onRelayThread = false;

// Runs `body` with the state on a thread of the relay's own. The thread lets go
// of the state before it counts itself finished, so the relay frees it last.
// Threads that have finished meanwhile are joined here, so a long-lived
// relay does not gather them.
template <typename Body>
void startRelayThread(std::shared_ptr<MessageLimitRelay::State> state, Body body) {
  std::shared_ptr<RelayThreads> threads = state->threads;
  std::vector<std::thread> done;
  {
    std::lock_guard lock(threads->mutex);
    done = threads->takeFinished();
    // Started under the lock: the thread cannot count itself finished before
    // it is listed.
    std::thread thread([threads, state = std::move(state), body = std::move(body)]() mutable {
      ::pthread_setname_np(::pthread_self(), "rpc-relay");
      onRelayThread = true;
      body(state);
      state.reset();
      std::lock_guard lock(threads->mutex);
      threads->finished.push_back(std::this_thread::get_id());
      threads->changed.notify_all();
    });
    const std::thread::id id = thread.get_id();
    threads->started.emplace(id, std::move(thread));
  }
  for (auto& thread : done) thread.join();
}

void setNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool setNonBlocking(int fd) { return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

// Waits until `fd` is ready for `events`, the relay stops or the deadline
// passes; true when ready.
bool waitFor(const MessageLimitRelay::State& state, int fd, short events,
             std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{fd, events, 0}, {state.wake[0], POLLIN, 0}};
    const int n = ::poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || fds[1].revents) return false;
    return true;
  }
}

// A connected, non-blocking socket to the server; -1 when none could be made.
int connectUpstream(const MessageLimitRelay::State& state) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(state.upstream.host.c_str(), std::to_string(state.upstream.port).c_str(), &hints, &found) != 0) {
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  int connected = -1;
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int error = 0;
    socklen_t length = sizeof error;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
        (errno == EINPROGRESS && waitFor(state, fd, POLLOUT, deadline) &&
         ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)) {
      connected = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (connected >= 0) setNoDelay(connected);
  return connected;
}

// The TLS session over `fd`, its handshake done and the server verified;
// null when that failed, with why in `failure` (none when the relay stopped).
SSL* startTls(const MessageLimitRelay::State& state, int fd, std::optional<std::string>& failure) {
  SSL* ssl = SSL_new(state.tls);
  if (!ssl) {
    failure = "no TLS session could be made";
    return nullptr;
  }
  SSL_set_fd(ssl, fd);
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  UntrustedCertificate untrusted;
  checkServerAs(ssl, state.upstream.host, &untrusted);
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  for (;;) {
    errno = 0;
    const int done = SSL_connect(ssl);
    if (done == 1) {
      SSL_set_app_data(ssl, nullptr);
      return ssl;
    }
    const int why = SSL_get_error(ssl, done);
    const int error = errno;
    const short events = why == SSL_ERROR_WANT_READ ? POLLIN : why == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events != 0 && waitFor(state, fd, events, deadline)) continue;
    if (events != 0) {
      if (std::chrono::steady_clock::now() >= deadline) failure = "the TLS handshake with the server timed out";
    } else if (untrusted.failed()) {
      failure = "the server's certificate is not trusted (" + describe(untrusted);
    } else if (why == SSL_ERROR_SYSCALL || why == SSL_ERROR_ZERO_RETURN) {
      failure = std::string("the server closed the connection during the TLS handshake") +
                (why == SSL_ERROR_SYSCALL && error != 0 ? std::string(": ") + std::strerror(error) : "");
    } else {
      char text[256] = "";
      ERR_error_string_n(ERR_peek_error(), text, sizeof text);
      failure = std::string("the TLS handshake with the server failed: ") + text;
    }
    ERR_clear_error();
    SSL_free(ssl);
    return nullptr;
  }
}

// An epoll set of a few descriptors, each with the events it is watched for.
class Epoll {
 public:
  Epoll() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {}
  ~Epoll() {
    if (fd_ >= 0) ::close(fd_);
  }
  Epoll(const Epoll&) = delete;
  Epoll& operator=(const Epoll&) = delete;

  // Adds `fd` watched for `events` (none at first: `want` sets them).
  bool add(int fd, std::uint32_t events = 0) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    if (fd_ < 0 || ::epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &e) != 0) return false;
    watched_.push_back({fd, events});
    return true;
  }

  // Watches `fd` for `events` from now on.
  bool want(int fd, std::uint32_t events) {
    for (auto& [watchedFd, current] : watched_) {
      if (watchedFd != fd) continue;
      if (current == events) return true;
      epoll_event e{};
      e.events = events;
      e.data.fd = fd;
      if (::epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &e) != 0) return false;
      current = events;
      return true;
    }
    return false;
  }

  // Waits up to `timeoutMs` (-1: without end) and hands each ready
  // descriptor with its events to `ready`; false when the wait failed.
  template <typename Ready>
  bool wait(int timeoutMs, Ready ready) {
    epoll_event events[4];
    const int n = ::epoll_wait(fd_, events, 4, timeoutMs);
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < n; ++i) ready(events[i].data.fd, events[i].events);
    return true;
  }

 private:
  int fd_;
  std::vector<std::pair<int, std::uint32_t>> watched_;
};

// One connection of the channel, relayed to one connection to the server.
class Connection {
 public:
  Connection(std::shared_ptr<MessageLimitRelay::State> state, int client)
      : state_(std::move(state)), client_(client) {
    if (nghttp2_hd_inflate_new(&inflater_) != 0) {
      inflater_ = nullptr;
    } else {
      // The channel's encoder may grow its table to whatever the server
      // allows; the decoder takes that (its table is only as large as the
      // encoder makes it).
      nghttp2_hd_inflate_change_table_size(inflater_, kLargestHeaderTable);
    }
  }
  ~Connection() {
    if (kick_ >= 0) ::close(kick_);
    if (inflater_) nghttp2_hd_inflate_del(inflater_);
    if (ssl_) SSL_free(ssl_);
    if (server_ >= 0) {
      ::close(server_);
      --state_->upstreamConnections;
    }
    ::close(client_);
  }

  void run() {
    server_ = connectUpstream(*state_);
    if (server_ < 0) return;
    ++state_->upstreamConnections;
    if (state_->upstream.tls) {
      std::optional<std::string> failure;
      if (!(ssl_ = startTls(*state_, server_, failure))) {
        if (failure) answerFailure(*failure);
        return;
      }
    }
    if (!setNonBlocking(client_) || kick_ < 0) return;
    {
      std::lock_guard lock(state_->connectionsMutex);
      state_->connections.push_back(this);
    }
    pump();
    std::lock_guard lock(state_->connectionsMutex);
    std::erase(state_->connections, this);
  }

 private:
  enum class Io { done, wait, closed, failed };

  Io readServer(char* buffer, std::size_t size, std::size_t& got) {
    if (ssl_) {
      const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
      if (n > 0) {
        got = static_cast<std::size_t>(n);
        return Io::done;
      }
      const int why = SSL_get_error(ssl_, n);
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) return Io::wait;
      ERR_clear_error();
      return why == SSL_ERROR_ZERO_RETURN || (why == SSL_ERROR_SYSCALL && errno == 0) ? Io::closed : Io::failed;
    }
    const ssize_t n = ::recv(server_, buffer, size, 0);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return Io::done;
    }
    if (n == 0) return Io::closed;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Io::wait : Io::failed;
  }

  Io writeServer(std::string_view bytes, std::size_t& sent) {
    if (ssl_) {
      const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      if (n > 0) {
        sent = static_cast<std::size_t>(n);
        return Io::done;
      }
      const int why = SSL_get_error(ssl_, n);
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) return Io::wait;
      ERR_clear_error();
      return Io::failed;
    }
    const ssize_t n = ::send(server_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      sent = static_cast<std::size_t>(n);
      return Io::done;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Io::wait : Io::failed;
  }

  // Frames from the channel go on unchanged, but for the header naming a
  // checked call; a stream it resets is forgotten.
  void fromClient() {
    FrameHeader header;
    while (auto frame = clientFrames_.next(header)) {
      // The channel's largest frame bounds the server's frames; a smaller
      // one may come later, but the server may use the larger one until it
      // has read it.
      if (auto size = maxFrameSizeSetting(header, *frame)) {
        serverFrames_.setMaxFrameSize(std::max(serverFrames_.maxFrameSize(), *size));
      }
      if (header.type == kHeadersFrame && header.stream > lastClientStream_) {
        lastClientStream_ = header.stream;
        open_[header.stream] = false;
      }
      if (header.type == kResetFrame) {
        open_.erase(header.stream);
        streams_.erase(header.stream);
        if (header.stream == heldStream_) release();
      }
      if (header.type == kHeadersFrame || header.type == kContinuationFrame) {
        if (auto changed = requestHeaders(*frame, header)) {
          toServer_.append(*changed);
          continue;
        }
      }
      toServer_.append(*frame);
    }
    if (clientFrames_.oversized()) frameSizeError(*clientFrames_.oversized(), false);
  }

  // A frame announced larger than its receiver's largest frame is a
  // connection error (FRAME_SIZE_ERROR): both sides are told so with a
  // GOAWAY naming the frame, and the connection ends once that is written,
  // rather than wait for a frame that may be as long as 16 MiB to arrive.
  void frameSizeError(const FrameHeader& frame, bool fromServer) {
    if (frameSizeFailed_) return;
    frameSizeFailed_ = true;
    const std::uint32_t limit = (fromServer ? serverFrames_ : clientFrames_).maxFrameSize();
    const std::string why = std::string(fromServer ? "the server" : "the client") + " sent a frame of " +
                            std::to_string(frame.length) + " bytes, over the largest frame size of " +
                            std::to_string(limit);
    release();
    // Each call still open ends with the reason as its status (internal, as
    // gRPC takes a protocol error) before the connection goes, which alone
    // would tell the channel no more than that its socket closed.
    const std::string message = "the connection to the server failed: " + why;
    for (const auto& [stream, responded] : open_) {
      if (auto it = streams_.find(stream); it != streams_.end() && it->second.checked) {
        std::lock_guard lock(it->second.checked->mutex);
        it->second.checked->failure = RpcError(Code::internal, message);
      }
      toClient_.append(statusFrame(stream, !responded, message));
    }
    open_.clear();
    toClient_.append(goAwayOf(lastClientStream_, kFrameSizeError, why));
    toServer_.append(goAwayOf(0, kFrameSizeError, why));
    serverOpen_ = false;
    clientOpen_ = false;
  }

  // A header block ending `stream` with `status` (internal unless said) and
  // `message` (with the response's own headers first when none came yet), every
  // field a literal the header tables do not keep, so the channel's header
  // decoding stays in step with the server's.
  static std::string statusFrame(std::uint32_t stream, bool withResponseHeaders, std::string_view message,
                                 std::string_view status = "13") {
    std::string block;
    const auto literal = [&](std::string_view name, std::string_view value) {
      block.push_back('\0');
      for (std::string_view text : {name, value}) {
        // A string's length, a 7-bit prefix integer, then its bytes.
        std::size_t length = text.size();
        if (length < 127) {
          block.push_back(static_cast<char>(length));
        } else {
          block.push_back(127);
          for (length -= 127; length >= 128; length /= 128) block.push_back(static_cast<char>(0x80 | (length % 128)));
          block.push_back(static_cast<char>(length));
        }
        block.append(text);
      }
    };
    if (withResponseHeaders) {
      literal(":status", "200");
      literal("content-type", "application/grpc");
    }
    literal("grpc-status", status);
    literal("grpc-message", message);
    std::string f = frameHeaderOf(static_cast<std::uint32_t>(block.size()), kHeadersFrame, kEndStream | kEndHeaders,
                                  stream);
    f.append(block);
    return f;
  }

  static std::string goAwayOf(std::uint32_t lastStream, std::uint32_t code, std::string_view debug) {
    std::string f = frameHeaderOf(static_cast<std::uint32_t>(8 + debug.size()), kGoAwayFrame, 0, 0);
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(lastStream >> (24 - 8 * i)));
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(code >> (24 - 8 * i)));
    f.append(debug);
    return f;
  }

  // Follows the header compression of the channel's requests (every header
  // block has to be read to keep its state) and binds a stream whose request
  // names a watched reply to it. The frame without the naming header when it
  // could be taken out (a header block in one frame, the header a literal
  // the server's table does not keep); none when the frame goes on as it is.
  std::optional<std::string> requestHeaders(std::string_view frame, const FrameHeader& header) {
    if (!inflater_) return std::nullopt;
    std::string_view fragment = frame.substr(kFrameHeaderSize);
    std::size_t priority = 0;
    if (header.type == kHeadersFrame) {
      if (header.flags & kPadded) {
        const std::size_t padding = fragment.empty() ? 0 : static_cast<std::uint8_t>(fragment[0]);
        fragment = fragment.size() >= 1 + padding ? fragment.substr(1, fragment.size() - 1 - padding) : "";
      }
      if (header.flags & kPriority) {
        priority = std::min<std::size_t>(5, fragment.size());
        fragment.remove_prefix(priority);
      }
      blockStream_ = header.stream;
      block_.clear();
    } else if (header.stream != blockStream_) {
      return std::nullopt;
    }
    const bool whole = header.type == kHeadersFrame && (header.flags & kEndHeaders);
    block_.append(fragment);
    if (!(header.flags & kEndHeaders)) return std::nullopt;

    std::string_view in(block_);
    std::size_t fieldStart = 0, markerStart = 0, markerEnd = 0;
    std::shared_ptr<MessageLimitRelay::CheckedReply> reply;
    for (;;) {
      nghttp2_nv nv;
      int flags = 0;
      const auto used = nghttp2_hd_inflate_hd2(inflater_, &nv, &flags,
                                               reinterpret_cast<std::uint8_t*>(const_cast<char*>(in.data())),
                                               in.size(), 1);
      if (used < 0) {
        // The state is lost: no later request can be read, nor its header taken out.
        nghttp2_hd_inflate_del(inflater_);
        inflater_ = nullptr;
        return std::nullopt;
      }
      in.remove_prefix(static_cast<std::size_t>(used));
      const std::size_t fieldEnd = block_.size() - in.size();
      if (flags & NGHTTP2_HD_INFLATE_EMIT) {
        const std::string_view name(reinterpret_cast<const char*>(nv.name), nv.namelen);
        if (name == MessageLimitRelay::kCheckHeader && !reply) {
          reply = state_->take(std::string_view(reinterpret_cast<const char*>(nv.value), nv.valuelen));
          if (reply && static_cast<std::uint8_t>(block_[fieldStart]) < 0x20) {
            markerStart = fieldStart;
            markerEnd = fieldEnd;
          }
        }
        fieldStart = fieldEnd;
      }
      if (flags & NGHTTP2_HD_INFLATE_FINAL) {
        nghttp2_hd_inflate_end_headers(inflater_);
        break;
      }
      if (!(flags & NGHTTP2_HD_INFLATE_EMIT) && in.empty()) break;
    }
    if (!reply) return std::nullopt;
    streams_[blockStream_].checked = std::move(reply);
    if (!whole || markerEnd == 0) return std::nullopt;
    // A literal without indexing leaves the decoder's table as it is, so the
    // block without it decodes the same at the server but for that header.
    std::string rest = block_.substr(0, markerStart) + block_.substr(markerEnd);
    const std::string_view head = frame.substr(kFrameHeaderSize + ((header.flags & kPadded) ? 1 : 0), priority);
    std::string out = frameHeaderOf(static_cast<std::uint32_t>(head.size() + rest.size()), kHeadersFrame,
                                    static_cast<std::uint8_t>(header.flags & ~kPadded), header.stream);
    out.append(head);
    out.append(rest);
    return out;
  }

  // Frames from the server go on, but for the data of a stream whose next
  // message is announced too large: that stream ends (see the header).
  //
  // A checked call is unary, and gRPC ends it only once its trailers are
  // there: its reply's headers and message wait here until its trailers come
  // (for `kHoldTime` at most) and then go to the channel in one write, which
  // the channel reads at once instead of once for the message and again for
  // the trailers. Any other stream's frame lets them go first (frames keep
  // their order, which the header compression's state depends on), and so
  // does a reply larger than `kHoldLimit`, whose window the channel has to
  // give back before the server goes on.
  void fromServer() {
    FrameHeader header;
    while (auto frame = serverFrames_.next(header)) {
      if (auto size = maxFrameSizeSetting(header, *frame)) {
        clientFrames_.setMaxFrameSize(std::max(clientFrames_.maxFrameSize(), *size));
      }
      const bool ends = (header.flags & kEndStream) != 0;
      if (header.type == kDataFrame && header.stream != 0) {
        MessageState& stream = streams_[header.stream];
        const Verdict verdict = stream.reset ? Verdict::pass : follow(stream, *frame, header);
        if (stream.reset || verdict != Verdict::pass) {
          if (!stream.reset) {
            stream.reset = true;
            release();
            toClient_.append(frameOf(kResetFrame, header.stream,
                                     verdict == Verdict::tooLarge ? kEnhanceYourCalm : kInternalError));
            toServer_.append(frameOf(kResetFrame, header.stream, kCancel));
            open_.erase(header.stream);
          }
          // The window these bytes took is given back: the channel never sees them.
          if (header.length > 0) toServer_.append(frameOf(kWindowUpdateFrame, 0, header.length));
          if (ends) streams_.erase(header.stream);
          continue;
        }
      }
      // Header frames always go on, also for a stream ended here: they
      // carry the header compression's state.
      deliver(*frame, header, ends);
      const bool streamEnds = (header.type == kHeadersFrame || header.type == kDataFrame) && ends;
      if (header.type == kResetFrame || streamEnds) {
        streams_.erase(header.stream);
        open_.erase(header.stream);
      } else if (header.type == kHeadersFrame) {
        if (auto it = open_.find(header.stream); it != open_.end()) it->second = true;
      }
    }
    if (serverFrames_.oversized()) frameSizeError(*serverFrames_.oversized(), true);
  }

  // Hands a frame from the server on to the channel, or holds it with its
  // checked reply (see fromServer). Window updates and pings bear on no
  // stream's state: they wait with a held reply, in order, for one write.
  void deliver(std::string_view frame, const FrameHeader& header, bool ends) {
    if (header.type == kWindowUpdateFrame || header.type == kPingFrame) {
      (heldStream_ != 0 ? held_ : toClient_).append(frame);
      return;
    }
    const bool replyFrame = header.stream != 0 && (header.type == kHeadersFrame || header.type == kDataFrame ||
                                                   header.type == kContinuationFrame);
    if (replyFrame && held_.size() + frame.size() <= kHoldLimit &&
        (heldStream_ == 0 ? holds(header) : heldStream_ == header.stream)) {
      if (heldStream_ == 0) heldUntil_ = std::chrono::steady_clock::now() + kHoldTime;
      heldStream_ = header.stream;
      held_.append(frame);
      if (ends) release();
      return;
    }
    release();
    toClient_.append(frame);
  }

  // Whether a reply's first frame starts a hold: that of a checked call.
  bool holds(const FrameHeader& header) const {
    if (header.type != kHeadersFrame || (header.flags & kEndStream)) return false;
    const auto it = streams_.find(header.stream);
    return it != streams_.end() && it->second.checked && !it->second.reset;
  }

  // Lets the held frames go on.
  void release() {
    if (heldStream_ == 0) return;
    toClient_.append(held_);
    held_.clear();
    heldStream_ = 0;
  }

  // Follows the stream's message framing through the frame's data: tooLarge
  // at a message announced larger than the limit, refused at a checked
  // reply's message the check refuses or at its second message (the reason
  // noted in its `CheckedReply`).
  Verdict follow(MessageState& stream, std::string_view frame, const FrameHeader& header) {
    std::string_view data = frame.substr(kFrameHeaderSize);
    if (header.flags & kPadded) {
      if (data.empty()) return Verdict::pass;
      const std::size_t padding = static_cast<std::uint8_t>(data[0]);
      data = data.substr(1, data.size() - 1 >= padding ? data.size() - 1 - padding : 0);
    }
    for (;;) {
      // A byte after a checked reply's message begins another one.
      if (stream.checked && stream.messages > 0 && stream.framing.bodyLeft() == 0 && !data.empty()) {
        return refuse(stream, RpcError(Code::internal, "the reply to a unary call carried more than one message"));
      }
      const std::optional<MessageFraming::Piece> piece = stream.framing.next(data);
      if (!piece) return Verdict::pass;
      if (!piece->start) {
        if (stream.collecting) stream.body.append(piece->body);
        if (stream.framing.bodyLeft() == 0 && stream.collecting && !check(stream)) return Verdict::refused;
        continue;
      }
      if (piece->length > state_->maxMessageSize) return Verdict::tooLarge;
      if (!stream.checked) continue;
      ++stream.messages;
      // A compressed message is left to its call.
      stream.collecting = (piece->flags & 1) == 0;
      if (stream.collecting && piece->length == 0 && !check(stream)) return Verdict::refused;
    }
  }

  // Runs the reply's check on the message just read; false when it refuses it.
  bool check(MessageState& stream) {
    stream.collecting = false;
    std::string body = std::move(stream.body);
    stream.body.clear();
    auto error = stream.checked->check ? stream.checked->check(body) : std::nullopt;
    if (error) {
      refuse(stream, std::move(*error));
      return false;
    }
    std::lock_guard lock(stream.checked->mutex);
    stream.checked->checked = true;
    return true;
  }

  Verdict refuse(MessageState& stream, RpcError error) {
    std::lock_guard lock(stream.checked->mutex);
    stream.checked->failure = std::move(error);
    return Verdict::refused;
  }

  // The server's TLS handshake failed: the channel's connection is answered
  // as a server would answer it, each call it starts ending at once with
  // status unavailable and the cause as its message (rather than the bare
  // closed socket the channel would report), until after a while the
  // connection goes away (GOAWAY, then closed) and the channel's next call
  // tries the server anew. Nothing goes to the server.
  void answerFailure(const std::string& why) {
    ::close(server_);
    server_ = -1;
    --state_->upstreamConnections;
    if (!setNonBlocking(client_)) return;
    const std::string message = "the connection to the server failed: " + why;
    const auto until = std::chrono::steady_clock::now() + kFailureAnswerTime;
    const auto sendAll = [&](std::string_view bytes) {
      while (!bytes.empty()) {
        const ssize_t n = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
          bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else if (n < 0 && errno == EAGAIN && waitFor(*state_, client_, POLLOUT, until)) {
          continue;
        } else {
          return false;
        }
      }
      return true;
    };
    std::string out = frameHeaderOf(0, kSettingsFrameType, 0, 0);
    char buffer[16384];
    for (;;) {
      if (!sendAll(out)) return;
      out.clear();
      // The time is up, or the relay stops.
      if (!waitFor(*state_, client_, POLLIN, until)) break;
      const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return;
      clientFrames_.add(buffer, static_cast<std::size_t>(n));
      FrameHeader header;
      while (auto frame = clientFrames_.next(header)) {
        if (header.type == kSettingsFrameType && !(header.flags & kAckFlag)) {
          out.append(frameHeaderOf(0, kSettingsFrameType, kAckFlag, 0));
        } else if (header.type == kPingFrame && !(header.flags & kAckFlag)) {
          out.append(frameHeaderOf(static_cast<std::uint32_t>(frame->size() - kFrameHeaderSize), kPingFrame, kAckFlag, 0));
          out.append(frame->substr(kFrameHeaderSize));
        } else if (header.type == kHeadersFrame && header.stream > lastClientStream_) {
          lastClientStream_ = header.stream;
          out.append(statusFrame(header.stream, true, message, "14"));
        } else if (header.type == kDataFrame && header.length > 0) {
          // The connection's window back, so later calls can send.
          out.append(frameOf(kWindowUpdateFrame, 0, header.length));
        }
      }
      if (clientFrames_.oversized()) break;
    }
    out.append(goAwayOf(lastClientStream_, 0, why));
    sendAll(out);
  }

  // Waits on an epoll set rather than poll: the sockets stay registered, so
  // a wait costs the kernel less than setting up and taking down a poll of
  // three sockets every time. Interest changes only with the buffers' fill.
  // The connection's state is the relay thread's but while a caller of
  // `forwardRequests` holds `mutex_`; the thread waits without it.
  void pump() {
    std::unique_lock lock(mutex_);
    if (epoll_.add(client_) && epoll_.add(server_) && epoll_.add(state_->wake[0], EPOLLIN) &&
        epoll_.add(kick_, EPOLLIN)) {
      serve(lock);
    }
    ended_ = true;
  }

  // Relays until the connection is over; `lock` (of `mutex_`) is held but
  // while the thread waits, and held again when this returns.
  void serve(std::unique_lock<std::mutex>& lock) {
    char buffer[16384];
    for (;;) {
      if (!watch()) return;
      // Bytes TLS has decrypted already are not announced by the socket.
      const bool buffered = ssl_ && serverOpen_ && toClient_.size() - toClientSent_ < kBufferLimit &&
                            SSL_pending(ssl_) > 0;
      const int timeout = buffered ? 0 : heldStream_ != 0 ? 1 : -1;
      std::uint32_t clientEvents = 0, serverEvents = 0;
      bool woken = false, kicked = false;
      lock.unlock();
      const bool waited = epoll_.wait(timeout, [&](int fd, std::uint32_t events) {
        if (fd == client_) clientEvents = events;
        else if (fd == server_) serverEvents = events;
        else if (fd == kick_) kicked = true;
        else woken = true;
      });
      lock.lock();
      if (!waited || woken || ended_) return;
      if (kicked) {
        std::uint64_t count;
        (void)!::read(kick_, &count, sizeof count);
      }
      if (!exchange(clientEvents, serverEvents, buffered, buffer, sizeof buffer)) return;
    }
  }

 public:
  // Passes on what the channel has written towards the server, on the
  // calling thread, when no other thread is at it: a request the channel has
  // just written reaches the server without waiting for the relay's thread
  // to be woken. A second caller meanwhile does nothing.
  void forwardRequests() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock || ended_) return;
    char buffer[16384];
    if (!exchange(EPOLLIN, 0, false, buffer, sizeof buffer)) {
      ended_ = true;
      kick();
      return;
    }
    // The relay's thread waits for the events of the fill it saw; bytes
    // left to write need it to watch for room.
    if (pendingBytes() > 0) kick();
  }

 private:
  std::size_t pendingBytes() const { return (toServer_.size() - toServerSent_) + (toClient_.size() - toClientSent_); }

  void kick() {
    const std::uint64_t one = 1;
    (void)!::write(kick_, &one, sizeof one);
  }

  // Sets the events the sockets are watched for from the buffers' fill.
  bool watch() {
    const auto interest = [](bool in, bool out) {
      return (in ? std::uint32_t{EPOLLIN} : 0u) | (out ? std::uint32_t{EPOLLOUT} : 0u);
    };
    return epoll_.want(client_, interest(clientOpen_ && toServer_.size() - toServerSent_ < kBufferLimit,
                                         toClientSent_ < toClient_.size())) &&
           epoll_.want(server_, interest(serverOpen_ && toClient_.size() - toClientSent_ < kBufferLimit,
                                         toServerSent_ < toServer_.size()));
  }

  // Reads what the events announce, passes it on and writes what waits;
  // false when the connection is over.
  bool exchange(std::uint32_t clientEvents, std::uint32_t serverEvents, bool buffered, char* buffer,
                std::size_t size) {
    if (heldStream_ != 0 && std::chrono::steady_clock::now() >= heldUntil_) release();
    const bool readClient = clientOpen_ && toServer_.size() - toServerSent_ < kBufferLimit;
    const bool readServerNow = serverOpen_ && toClient_.size() - toClientSent_ < kBufferLimit;
    if (readClient && (clientEvents & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
      const ssize_t n = ::recv(client_, buffer, size, 0);
      if (n > 0) {
        clientFrames_.add(buffer, static_cast<std::size_t>(n));
        fromClient();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        clientOpen_ = false;
      }
    }
    if (readServerNow && (buffered || serverEvents & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
      for (int burst = 0; burst < 16 && toClient_.size() - toClientSent_ < kBufferLimit; ++burst) {
        std::size_t got = 0;
        const Io io = readServer(buffer, size, got);
        if (io == Io::wait) break;
        if (io != Io::done) {
          serverOpen_ = false;
          release();
          break;
        }
        serverFrames_.add(buffer, got);
        fromServer();
        // A short read has taken what there was; epoll tells of more.
        if (!ssl_ && got < size) break;
      }
    }
    while (toServerSent_ < toServer_.size()) {
      std::size_t sent = 0;
      const Io io = writeServer(std::string_view(toServer_).substr(toServerSent_), sent);
      if (io == Io::wait) break;
      if (io != Io::done) return false;
      toServerSent_ += sent;
    }
    if (toServerSent_ == toServer_.size()) toServer_.clear(), toServerSent_ = 0;
    while (toClientSent_ < toClient_.size()) {
      const ssize_t n = ::send(client_, toClient_.data() + toClientSent_, toClient_.size() - toClientSent_,
                               MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) break;
        return false;
      }
      toClientSent_ += static_cast<std::size_t>(n);
    }
    if (toClientSent_ == toClient_.size()) toClient_.clear(), toClientSent_ = 0;
    // A side that has ended ends the other once what it sent is through.
    if (!serverOpen_ && toClient_.empty()) return false;
    if (!clientOpen_ && toServer_.empty()) return false;
    return true;
  }

  std::shared_ptr<MessageLimitRelay::State> state_;
  int client_;
  int server_ = -1;
  SSL* ssl_ = nullptr;
  FrameReader clientFrames_{true};
  FrameReader serverFrames_{false};
  std::unordered_map<std::uint32_t, MessageState> streams_;
  // The highest stream the channel has opened, and whether the connection
  // has failed on a frame over the largest size.
  std::uint32_t lastClientStream_ = 0;
  // The streams open at the channel, and whether the server's response
  // headers have gone to it.
  std::map<std::uint32_t, bool> open_;
  bool frameSizeFailed_ = false;
  // The decoder of the channel's request headers; none once it failed.
  nghttp2_hd_inflater* inflater_ = nullptr;
  std::string block_;  // the request header block being read
  std::uint32_t blockStream_ = 0;
  std::string toServer_, toClient_;
  std::size_t toServerSent_ = 0, toClientSent_ = 0;
  // The frames of a checked reply held back until its trailers, and its stream (0: none).
  std::string held_;
  std::uint32_t heldStream_ = 0;
  std::chrono::steady_clock::time_point heldUntil_;
  bool clientOpen_ = true, serverOpen_ = true;
  // Guards all of the above once the connection is listed (see pump).
  std::mutex mutex_;
  bool ended_ = false;  // guarded by mutex_
  Epoll epoll_;
  // Readable when a caller of `forwardRequests` has changed what the thread waits for.
  int kick_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

void acceptConnections(std::shared_ptr<MessageLimitRelay::State> state) {
  for (;;) {
    pollfd fds[2] = {{state->listener, POLLIN, 0}, {state->wake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    setNoDelay(client);
    startRelayThread(state, [client](std::shared_ptr<MessageLimitRelay::State>& s) { Connection(s, client).run(); });
  }
}

Error relayError(const std::string& what) {
  return Error("rpc", "message limit relay: " + what + ": " + std::strerror(errno));
}

}  // namespace

Result<std::unique_ptr<MessageLimitRelay>> MessageLimitRelay::start(Upstream upstream, std::size_t maxMessageSize) {
  auto state = std::make_shared<State>();
  state->upstream = std::move(upstream);
  state->maxMessageSize = maxMessageSize;
  if (::pipe2(state->wake, O_CLOEXEC) != 0) return relayError("pipe");
  if (state->upstream.tls) {
    state->tls = SSL_CTX_new(TLS_client_method());
    if (!state->tls) return Error("rpc", "message limit relay: no TLS context");
    SSL_CTX_set_min_proto_version(state->tls, TLS1_2_VERSION);
    SSL_CTX_set_verify(state->tls, SSL_VERIFY_PEER, noteUntrustedCertificate);
    SSL_CTX_set_default_verify_paths(state->tls);
    static const unsigned char kAlpn[] = {2, 'h', '2'};
    SSL_CTX_set_alpn_protos(state->tls, kAlpn, sizeof kAlpn);
    if (const auto& pem = state->upstream.extraRootCertificatePem) {
      BIO* in = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
      X509_STORE* store = SSL_CTX_get_cert_store(state->tls);
      while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
      }
      ERR_clear_error();
      BIO_free(in);
    }
  }
  state->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (state->listener < 0 || ::bind(state->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state->listener, 16) != 0) {
    return relayError("listen");
  }
  startRelayThread(state, [](std::shared_ptr<State>& s) { acceptConnections(s); });
  return std::unique_ptr<MessageLimitRelay>(new MessageLimitRelay(std::move(state)));
}

MessageLimitRelay::~MessageLimitRelay() {
  // Every thread sees the pipe readable and ends; each is joined, so none
  // runs on after the relay (say, past the end of the program, into the TLS
  // library's own clean-up). A thread still stuck looking up or connecting to
  // the server after a few seconds is left to end by itself.
  (void)!::write(state_->wake[1], "x", 1);
  std::shared_ptr<RelayThreads> threads = state_->threads;
  std::vector<std::thread> done;
  {
    std::unique_lock lock(threads->mutex);
    threads->changed.wait_for(lock, std::chrono::seconds(5),
                              [&] { return threads->finished.size() == threads->started.size(); });
    done = threads->takeFinished();
    for (auto& [id, stuck] : threads->started) stuck.detach();
    threads->started.clear();
  }
  for (auto& thread : done) thread.join();
}

int MessageLimitRelay::port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

bool MessageLimitRelay::connected() const { return state_->upstreamConnections.load() > 0; }

std::string MessageLimitRelay::watch(std::shared_ptr<CheckedReply> reply) {
  std::lock_guard lock(state_->watchedMutex);
  const std::uint64_t id = state_->nextWatch++;
  state_->watched.emplace(id, std::move(reply));
  return std::to_string(id);
}

void MessageLimitRelay::forget(const std::string& id) { state_->take(id); }

void MessageLimitRelay::forwardRequests() {
  // A call made from a reply's check leaves its request to the relay's thread.
  if (onRelayThread) return;
  std::lock_guard lock(state_->connectionsMutex);
  for (Connection* connection : state_->connections) connection->forwardRequests();
}

}  // namespace zorb::rpc
