/*
 * Carries one request, an opened URL or an intent, from a sender program to the app already
 * running, over a Unix stream socket. On the sending side send() connects, checks the peer's user,
 * writes a header and the value, then blocks for a one-line answer. On the other side listen()
 * claims the path and starts an accept loop; each Connection reads a header, gathers the value,
 * passes it to the handler and writes the answer before it closes. Connections live through their
 * own pending reads and writes and hold the shared ServerState weakly, so destroying the server
 * cuts them off from the handler.
 */
#include "platform/appchannel/app_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <set>
#include <utility>

namespace zorb::appchannel {

namespace {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

constexpr const char* kDomain = "appchannel";
// A header line: the kind, a space, the length and the newline.
constexpr std::size_t kMaxHeaderBytes = 64;
constexpr std::size_t kMaxReplyBytes = 512;
// A value's buffer is made room for this many bytes ahead of those that have
// arrived, or as many as have arrived when that is more: it grows with the
// value, and a header announcing a long value costs little until it comes.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

Error channelError(std::string message) { return Error(kDomain, std::move(message)); }

std::string kindName(RequestKind kind) { return kind == RequestKind::url ? "url" : "intent"; }

// Asks the kernel which user the other end of the socket belongs to. A failed query counts as a
// foreign user, so both callers turn the peer away.
bool peerIsOwnUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Connects to the socket; -1 with errno set when that fails.
int connectTo(const std::filesystem::path& socket, std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = socket.string();
  // The path and its terminating zero must both fit, so a path of exactly the array's size is
  // refused too: 108 bytes hold 107 characters.
  if (text.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{};
  // 1500 ms becomes 1 s and 500000 us. The limits are set before connect() because on Linux the
  // send limit also bounds a connect that waits for room in the listener's backlog.
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close() may overwrite errno, and send() tells a missing app from a real failure by it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

Result<void> sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error here; without it SIGPIPE could end
    // the sending program. A short write only shortens the range, and the loop sends the rest.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return channelError("the running app did not take the request in time");
    if (sent <= 0) return channelError(std::string("the running app closed the channel: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

struct Connection;

// What the server's connections share with it; they hold it weakly, so a
// connection that outlives the server hands nothing over.
struct ServerState {
  ServerState(runtime::MainLoop& l, AppChannelServer::Handler h, ServerOptions o)
      : loop(l), handler(std::move(h)), options(std::move(o)) {}
  runtime::MainLoop& loop;
  AppChannelServer::Handler handler;
  const ServerOptions options;
  // Counted up by Connection's constructor and down by its destructor; accept() compares it with
  // maxConnections.
  std::size_t open = 0;
  // The connections reading a request's value.
  std::set<const Connection*> reading;
};

// One connection of the server: reads one request, hands it over, answers.
// A connection that sends nothing for the idle time-out is closed.
struct Connection : std::enable_shared_from_this<Connection> {
  Connection(local::socket s, std::shared_ptr<ServerState> state) : socket(std::move(s)), server(state) {
    ++state->open;
  }
  ~Connection() {
    if (auto state = server.lock()) {
      --state->open;
      state->reading.erase(this);
    }
  }

  local::socket socket;
  std::weak_ptr<ServerState> server;
  runtime::Cancellable idle;
  // The cap makes async_read_until() fail when 64 bytes bring no newline, and start() then closes
  // without an answer.
  asio::streambuf header{kMaxHeaderBytes};
  std::string payload;  // the value's bytes so far
  std::size_t length = 0;  // the value's length, as its header announced
  RequestKind kind = RequestKind::url;
  std::string reply;

  // The handler's shared pointer keeps the connection alive while the read is pending; no list
  // owns it. When an operation ends without starting another, the connection is destroyed.
  void start() {
    waitForBytes();
    auto self = shared_from_this();
    asio::async_read_until(socket, header, '\n', [self](const boost::system::error_code& ec, std::size_t) {
      if (ec) return self->close();
      self->readHeader();
    });
  }

  // (Re)starts the idle time-out, on the loop's clock.
  void waitForBytes() {
    auto state = server.lock();
    if (!state) return;
    std::weak_ptr<Connection> weak = weak_from_this();
    idle = state->loop.scheduleTimer(state->options.idleTimeout, false, [weak] {
      if (auto self = weak.lock()) self->close();
    });
  }

  void readHeader() {
    std::istream in(&header);
    std::string line;
    std::getline(in, line);
    Result<RequestHeader> read = parseRequestHeader(line);
    if (!read) return answer("error " + read.error().message());
    kind = read->kind;
    length = read->length;
    if (auto state = server.lock()) state->reading.insert(this);
    // Bytes read past the header line are the value's first bytes.
    payload.resize(std::min(length, header.size()));
    in.read(payload.data(), static_cast<std::streamsize>(payload.size()));
    readPayload();
  }

  // Reads the value piece by piece, into a buffer that grows with what has
  // arrived: each piece restarts the idle time-out.
  void readPayload() {
    // A short value may have come whole with its header. Another read would then wait for bytes
    // that the sender has no reason to send.
    if (payload.size() == length) return deliver();
    waitForBytes();
    const std::size_t have = payload.size();
    // With nothing read alongside the header and every piece arriving full, a value of 300 KiB
    // sizes the buffer at 64, 128, 256 and then 300 KiB: each piece may double what is there but
    // not pass the announced length.
    payload.resize(have + std::min(length - have, std::max(kReadChunkBytes, have)));
    auto self = shared_from_this();
    socket.async_read_some(asio::buffer(payload.data() + have, payload.size() - have),
                           [self, have](const boost::system::error_code& ec, std::size_t got) {
                             if (ec) return self->close();
                             // Cut back to what really arrived, so that size() is again the count
                             // of received bytes the next round relies on.
                             self->payload.resize(have + got);
                             self->readPayload();
                           });
  }

  void deliver() {
    idle.cancel();
    if (auto state = server.lock()) state->reading.erase(this);
    // The strong pointer held here keeps the handler alive during its call, even if the handler
    // destroys the server.
    auto state = server.lock();
    if (!state) return close();
    Result<void> taken = state->handler(Request{kind, std::move(payload)});
    answer(taken ? std::string("ok") : "error " + taken.error().message());
  }

  // Also called without start(), for a connection turned away as busy. The text is kept in a
  // member because async_write() still reads it after this method has returned.
  void answer(std::string text) {
    // The sender takes the first newline as the end of the answer, so a message of several lines
    // is flattened to one.
    for (char& c : text) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    reply = std::move(text) + "\n";
    waitForBytes();  // a sender that never reads the answer is let go too
    auto self = shared_from_this();
    asio::async_write(socket, asio::buffer(reply), [self](const boost::system::error_code&, std::size_t) { self->close(); });
  }

  // May run more than once: closing makes pending operations end with an error, and their handlers
  // call this again. Errors are dropped because the socket may be closed already.
  void close() {
    idle.cancel();
    boost::system::error_code ignored;
    socket.shutdown(local::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
};

}  // namespace

std::filesystem::path socketPath(const std::filesystem::path& appHome) { return appHome / kSocketName; }

// "url 12" gives the name "url" and the length 12. "url" alone has no space, so the name is the
// whole line and the length counts as missing.
Result<RequestHeader> parseRequestHeader(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string_view name = line.substr(0, space);
  std::size_t length = 0;
  bool parsed = false;
  if (space != std::string_view::npos) {
    const char* begin = line.data() + space + 1;
    const char* end = line.data() + line.size();
    // The number must fill the rest of the line: "12x", a second space, a sign or a number too
    // large for size_t all fail and are answered with "no length".
    auto [ptr, error] = std::from_chars(begin, end, length);
    parsed = error == std::errc() && ptr == end && begin != end;
  }
  if (name != "url" && name != "intent") return channelError("unknown request");
  if (!parsed || length == 0) return channelError("no length");
  if (length > kMaxRequestBytes) return channelError("the request is longer than the channel carries");
  return RequestHeader{name == "url" ? RequestKind::url : RequestKind::intent, length};
}

Result<bool> send(const std::filesystem::path& socket, const Request& request, std::chrono::milliseconds timeout) {
  if (request.value.empty()) return channelError("an empty " + kindName(request.kind) + " is no request");
  if (request.value.size() > kMaxRequestBytes) {
    return channelError("the " + kindName(request.kind) + " is " + std::to_string(request.value.size()) +
                        " bytes long; the app channel carries at most " + std::to_string(kMaxRequestBytes));
  }
  Fd connection{connectTo(socket, timeout)};
  if (connection.fd < 0) {
    // No socket file, or one nobody listens on, means that no app is running, which is a result
    // and not an error. This reads errno as connectTo() left it, so no other call may come
    // between.
    if (errno == ENOENT || errno == ECONNREFUSED) return false;
    return channelError("cannot reach the running app at " + socket.string() + ": " + std::strerror(errno));
  }
  // Must stay ahead of the first sendAll(), or the value could reach a listener of another user.
  if (!peerIsOwnUser(connection.fd)) {
    return channelError("the program listening at " + socket.string() + " runs as another user");
  }
  const std::string head = kindName(request.kind) + " " + std::to_string(request.value.size()) + "\n";
  if (auto sent = sendAll(connection.fd, head); !sent) return sent.error();
  if (auto sent = sendAll(connection.fd, request.value); !sent) return sent.error();

  std::string reply;
  char buffer[128];
  // An answer may arrive in pieces. The last one can carry the reply past the cap, to 511 + 128 =
  // 639 bytes at most.
  while (reply.find('\n') == std::string::npos && reply.size() < kMaxReplyBytes) {
    const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return channelError("the running app did not answer in time");
    if (got <= 0) return channelError("the running app closed the channel without an answer");
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  reply = reply.substr(0, reply.find('\n'));
  if (reply == "ok") return true;
  if (reply.starts_with("error ")) return channelError("the running app refused the request: " + reply.substr(6));
  return channelError("the running app answered something unknown");
}

// The accepting half of the server. Its callbacks hold a plain pointer to it and a weak one to the
// state, and must find the state alive before they touch a member, since both go together.
struct AppChannelServer::Impl {
  Impl(runtime::MainLoop& loop, Handler handler, ServerOptions options)
      : acceptor(loop.ioContext()), state(std::make_shared<ServerState>(loop, std::move(handler), std::move(options))) {}
  local::acceptor acceptor;
  ino_t inode = 0;
  std::shared_ptr<ServerState> state;  // reset when the server goes
  runtime::Cancellable retry;
  // Zero after a successful accept. With the default options repeated failures wait 50, 100, 200,
  // 400, 800, 1600 and then 2000 ms; the clamp lifts the doubled zero to the first pause.
  // acceptRetry must not exceed maxAcceptRetry, as std::clamp requires.
  std::chrono::milliseconds retryDelay{0};

  // One accept is pending at a time: each handler starts the next, either at once or through the
  // retry timer.
  void accept() {
    std::weak_ptr<ServerState> weak = state;
    acceptor.async_accept([this, weak](const boost::system::error_code& ec, local::socket socket) {
      auto live = weak.lock();
      if (!live || ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors or memory, most likely: the connection waits in
        // the backlog while the next attempt waits, longer each time.
        retryDelay = std::clamp(retryDelay * 2, live->options.acceptRetry, live->options.maxAcceptRetry);
        if (live->options.log) {
          live->options.log("app channel: cannot accept a connection (" + ec.message() + "); trying again in " +
                            std::to_string(retryDelay.count()) + " ms");
        }
        retry = live->loop.scheduleTimer(retryDelay, false, [this, weak] {
          if (weak.lock()) accept();
        });
        return;
      }
      retryDelay = std::chrono::milliseconds(0);
      // Only programs of the app's own user may hand it anything.
      if (peerIsOwnUser(socket.native_handle())) {
        // Read before the new Connection exists, since its constructor adds itself to the count:
        // with 16 open and a limit of 16 the next one is busy.
        const bool busy = live->open >= live->options.maxConnections;
        auto connection = std::make_shared<Connection>(std::move(socket), live);
        if (busy) {
          connection->answer("error the app is busy with other requests");
        } else {
          connection->start();
        }
      }
      accept();
    });
  }
};

AppChannelServer::AppChannelServer(std::filesystem::path path, std::shared_ptr<Impl> impl)
    : path_(std::move(path)), impl_(std::move(impl)) {}

std::vector<std::size_t> AppChannelServer::valueBufferBytes() const {
  std::vector<std::size_t> bytes;
  for (const Connection* connection : impl_->state->reading) bytes.push_back(connection->payload.capacity());
  return bytes;
}

Result<std::unique_ptr<AppChannelServer>> AppChannelServer::listen(runtime::MainLoop& loop,
                                                                   const std::filesystem::path& socket,
                                                                   Handler handler, ServerOptions options) {
  struct stat existing{};
  // lstat() does not follow links, so a symbolic link at the path counts as no socket and is
  // refused, not removed.
  if (::lstat(socket.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) return channelError(socket.string() + " exists and is no socket");
    Fd probe{connectTo(socket, std::chrono::milliseconds(1000))};
    if (probe.fd >= 0) return channelError("another app program is running with " + socket.string());
    // Left behind by a program that ended without removing it.
    ::unlink(socket.c_str());
  }
  std::error_code made;
  std::filesystem::create_directories(socket.parent_path(), made);
  if (socket.string().size() >= sizeof(sockaddr_un::sun_path)) {
    return channelError("the socket path " + socket.string() + " is too long");
  }
  auto impl = std::make_shared<Impl>(loop, std::move(handler), std::move(options));
  boost::system::error_code ec;
  impl->acceptor.open(local(), ec);
  if (!ec) impl->acceptor.bind(local::endpoint(socket.string()), ec);
  if (ec) return channelError("cannot listen at " + socket.string() + ": " + ec.message());
  // Owner only; a peer that connected before this is still checked by user id.
  ::chmod(socket.c_str(), S_IRUSR | S_IWUSR);
  impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    ::unlink(socket.c_str());
    return channelError("cannot listen at " + socket.string() + ": " + ec.message());
  }
  struct stat bound{};
  if (::lstat(socket.c_str(), &bound) == 0) impl->inode = bound.st_ino;
  impl->accept();
  return std::unique_ptr<AppChannelServer>(new AppChannelServer(socket, std::move(impl)));
}

AppChannelServer::~AppChannelServer() {
  // Done first, so that accept and retry handlers still queued find their weak pointer empty and
  // leave the freed Impl alone.
  impl_->state.reset();
  impl_->retry.cancel();
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
  // Removes the file only when it is still this server's socket.
  struct stat current{};
  if (::lstat(path_.c_str(), &current) == 0 && current.st_ino == impl_->inode) ::unlink(path_.c_str());
}

}  // namespace zorb::appchannel
