/*
 * Probes a backend in two steps, each on a connection of its own: a plain TCP connect, then a
 * short HTTP/2 opening, inside TLS for https. speakHttp2 sets one deadline and passes it through
 * connectTo, startTls and its own write and read loops; the socket is non-blocking, so each of
 * them tries first and calls waitFor when the socket is not ready. Failures become one sentence
 * built from named(), which says which backend, and mostly endOf(), which says how the connection
 * ended.
 */
#include "tools/zorb/backend_reach.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/network/tcp_reach.h"
#include "platform/rpc/server_certificate_check.h"

namespace zorb::tools {

namespace {

using Clock = std::chrono::steady_clock;

std::string named(const BackendOrigin& origin) {
  // `given` is empty in an origin that was not made by parseBackendOrigin; scheme, host and port
  // then stand in for it.
  return origin.given.empty() ? origin.base() + ":" + std::to_string(origin.port) : origin.given;
}

// Rounds up, so that a limit below a second does not read as 0 s: 4200 ms gives (4200 + 999) /
// 1000 = 5 s.
std::string seconds(std::chrono::milliseconds limit) { return std::to_string((limit.count() + 999) / 1000) + " s"; }

// A connected socket, non-blocking, closed when it goes.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Whether `fd` is ready for `events` before `deadline`.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Worked out anew on each turn, so a wait broken off by a signal goes on with the time left
    // and not with the full time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the read or write that follows says what failed
  }
}

// A socket connected to the origin, or -1 with the errno of the last
// failure in `failure` (0 when none said why).
int connectTo(const BackendOrigin& origin, Clock::time_point deadline, int& failure) {
  failure = 0;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  std::string host = origin.host;
  // getaddrinfo takes an IPv6 address without its brackets: "[::1]" becomes "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(origin.port).c_str(), &hints, &found) != 0) return -1;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int error = 0;
    socklen_t size = sizeof error;
    // A non-blocking connect mostly reports EINPROGRESS. The socket turns writable when the
    // attempt ends, whether it succeeded or not, so SO_ERROR has to tell which. The addresses
    // share one deadline: a slow one takes time from those after it.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
        (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline) &&
         ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)) {
      return fd;
    }
    // Holds a number only when SO_ERROR gave one; a connect that failed at once or ran out of time
    // leaves 0.
    failure = error;
    ::close(fd);
  }
  return -1;
}

// What a failed read or handshake means, from its errno (0: the peer closed).
std::string endOf(int error, std::chrono::milliseconds limit) {
  if (error == 0) return "closed the connection without answering";
  if (error == ECONNRESET) return "reset the connection";
  // Callers pass ETIMEDOUT themselves when waitFor has run out of time.
  if (error == EAGAIN || error == EWOULDBLOCK || error == ETIMEDOUT) {
    return "accepted the connection but answered nothing within " + seconds(limit);
  }
  return std::string("failed: ") + std::strerror(error);
}

// The TLS session with the origin over `fd`, the certificate checked as the
// app checks it (the system's trusted roots, the host name or address);
// an error naming the certificate and who signed it when it is not trusted.
using Tls = std::unique_ptr<SSL, decltype(&::SSL_free)>;
Result<Tls> startTls(const BackendOrigin& origin, int fd, Clock::time_point deadline,
                     std::chrono::milliseconds limit) {
  std::unique_ptr<SSL_CTX, decltype(&::SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &::SSL_CTX_free);
  if (!context) return Error("backend", "no TLS context");
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, rpc::noteUntrustedCertificate);
  SSL_CTX_set_default_verify_paths(context.get());
  // ALPN names are prefixed with their length: 2, then the two letters of "h2".
  static const unsigned char kAlpn[] = {2, 'h', '2'};
  SSL_CTX_set_alpn_protos(context.get(), kAlpn, sizeof kAlpn);
  // The session holds its own reference to the context, so it may outlive `context`, which is
  // released when this function returns.
  Tls ssl(SSL_new(context.get()), &::SSL_free);
  if (!ssl) return Error("backend", "no TLS session");
  SSL_set_fd(ssl.get(), fd);
  rpc::UntrustedCertificate untrusted;
  rpc::checkServerAs(ssl.get(), origin.host, &untrusted);
  for (;;) {
    // Cleared before the call, so that a number left by an earlier one is not taken for this
    // handshake's failure.
    errno = 0;
    const int done = SSL_connect(ssl.get());
    if (done == 1) {
      // `untrusted` ends with this call, so the session handed back carries no app data.
      SSL_set_app_data(ssl.get(), nullptr);
      return ssl;
    }
    const int why = SSL_get_error(ssl.get(), done);
    const int error = errno;
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
      if (waitFor(fd, why == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) continue;
      return Error("backend", "the backend " + named(origin) + " " + endOf(ETIMEDOUT, limit));
    }
    // Asked before the general cases, since a refused certificate also fails the handshake and
    // would otherwise show as a bare TLS error.
    if (untrusted.failed()) {
      ERR_clear_error();
      return Error("backend", "the backend " + named(origin) + " has a certificate this program does not trust (" +
                                  rpc::describe(untrusted));
    }
    if (why == SSL_ERROR_SYSCALL || why == SSL_ERROR_ZERO_RETURN) {
      ERR_clear_error();
      return Error("backend", "the backend " + named(origin) + " " + endOf(why == SSL_ERROR_ZERO_RETURN ? 0 : error, limit) +
                                  " during the TLS handshake");
    }
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return Error("backend", "the backend " + named(origin) + " failed the TLS handshake: " + text);
  }
}

// Opens an HTTP/2 connection as the app's gRPC channel does and reads the
// first answer: a backend answers with its SETTINGS frame.
Result<void> speakHttp2(const BackendOrigin& origin, std::chrono::milliseconds limit) {
  // One deadline covers connecting, the handshake, the preface and the answer together.
  const auto deadline = Clock::now() + limit;
  int failure = 0;
  Socket socket(connectTo(origin, deadline, failure));
  // A connection the server took and reset before it was seen open.
  if (socket.fd() < 0 && failure == ECONNRESET) {
    return Error("backend", "the backend " + named(origin) + " " + endOf(failure, limit));
  }
  if (socket.fd() < 0) return Error("backend", "cannot reach the backend " + named(origin));
  // Declared after `socket`, so the session is freed before its descriptor is closed.
  Tls tls(nullptr, &::SSL_free);
  if (origin.scheme == "https") {
    auto started = startTls(origin, socket.fd(), deadline, limit);
    if (!started) return started.error();
    tls = std::move(*started);
  }
  // The connection preface and an empty SETTINGS frame.
  static const char kPreface[] = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n\0\0\0\4\0\0\0\0\0";
  // The length is given because the frame holds NUL bytes, at which a plain C string would end;
  // the 1 taken off is the literal's own final NUL.
  const std::string preface(kPreface, sizeof kPreface - 1);
  std::size_t sent = 0;
  while (sent < preface.size()) {
    errno = 0;
    // Either call may take only part of the bytes, so `sent` marks where the next one goes on.
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
    const long n = tls ? SSL_write(tls.get(), preface.data() + sent, static_cast<int>(preface.size() - sent))
                       : ::send(socket.fd(), preface.data() + sent, preface.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    const int error = errno;
    const bool again = tls ? SSL_get_error(tls.get(), static_cast<int>(n)) == SSL_ERROR_WANT_WRITE
                           : (n < 0 && (error == EAGAIN || error == EINTR));
    if (again && waitFor(socket.fd(), POLLOUT, deadline)) continue;
    ERR_clear_error();
    // With `again` still set, the wait ran out of time; otherwise the write itself failed.
    return Error("backend", "the backend " + named(origin) + " " + endOf(again ? ETIMEDOUT : error, limit));
  }
  std::string answer;
  for (;;) {
    // A frame header is 9 bytes: 3 of length, the type, flags and 4 of stream number. Index 3 is
    // thus the type, and 4 means SETTINGS; in an "HTTP/1.1" answer a 'P' stands there.
    if (answer.size() >= 9 && answer[3] == '\x04') return {};  // a SETTINGS frame: HTTP/2
    const std::string_view http = "HTTP/";
    const bool http1 = answer.starts_with(http);
    if (http1 && (answer.find("\r\n") != std::string::npos || answer.size() >= 256)) {
      // Without a line end among the first 256 bytes, find gives npos or a later place, and the
      // line is cut at 256.
      const std::string line = answer.substr(0, std::min(answer.find("\r\n"), std::size_t(256)));
      return Error("backend", "the backend " + named(origin) + " is not a gRPC backend: it answers \"" + line + "\"");
    }
    if (!http1 && !http.starts_with(answer) && answer.size() >= 9) {
      return Error("backend", "the backend " + named(origin) + " does not answer in HTTP/2");
    }
    char buffer[512];
    errno = 0;
    const long n = tls ? SSL_read(tls.get(), buffer, sizeof buffer) : ::recv(socket.fd(), buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    const int error = errno;
    const int why = tls ? SSL_get_error(tls.get(), static_cast<int>(n)) : 0;
    const bool again = tls ? why == SSL_ERROR_WANT_READ : (n < 0 && (error == EAGAIN || error == EINTR));
    if (again) {
      if (waitFor(socket.fd(), POLLIN, deadline)) continue;
      return Error("backend", "the backend " + named(origin) + " " + endOf(ETIMEDOUT, limit));
    }
    ERR_clear_error();
    // An orderly end shows as 0 from recv, as a TLS close, or as a system call failure with no
    // errno; all three are told as a closed connection.
    const bool closed = n == 0 || (tls && (why == SSL_ERROR_ZERO_RETURN || (why == SSL_ERROR_SYSCALL && error == 0)));
    return Error("backend", "the backend " + named(origin) + " " + endOf(closed ? 0 : error, limit));
  }
}

}  // namespace

Result<void> reachBackend(const BackendOrigin& origin, std::chrono::milliseconds limit) {
  Result<void> reached = network::reachTcp(origin.host, origin.port, limit);
  if (!reached) return Error("backend", "cannot reach the backend " + named(origin) + ": " + reached.error().message());
  // The answer has its own time, not what the connect left over: with the default of 10 s it gets
  // 5 s, with a limit of 2 s it gets 2 s.
  return speakHttp2(origin, std::min(limit, std::chrono::milliseconds(kAnswerLimit)));
}

}  // namespace zorb::tools
