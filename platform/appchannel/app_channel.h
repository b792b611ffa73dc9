// AppChannel: how an opened URL or an intent reaches the app program that is
// already running, as the system hands them to a running app.
//
// The running app listens on a Unix stream socket in its home ("app.socket").
// The file is made readable and writable by its owner only, and the app
// answers only peers of its own user id; a sender likewise talks only to a
// listener of its own user id, so a URL carrying shared content never goes
// to another user's program.
//
// One request per connection: a header line "url <bytes>\n" or
// "intent <bytes>\n" then the value's bytes; the app answers "ok\n" once its
// handler took the request, or "error <reason>\n". A value may be up to
// kMaxRequestBytes long (a share hand-off carries whole pictures); a longer
// one is refused before anything is sent.
//
// The server serves a bounded number of connections at once, closes those
// that go idle, and backs off while accepting fails (ServerOptions).
//
// Threading: `send` blocks the calling thread (for at most its timeout) and
// may be called from any thread. The server lives on a main loop: its
// handler runs there, and it is made and destroyed there.
//
//   auto delivered = appchannel::send(appchannel::socketPath(home), {appchannel::RequestKind::url, link});
//   if (delivered && *delivered) return 0;            // the running app has it
//   auto server = appchannel::AppChannelServer::listen(loop, appchannel::socketPath(home), handle);
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"

namespace zorb::appchannel {

inline constexpr std::size_t kMaxRequestBytes = 64 * 1024 * 1024;
inline constexpr const char* kSocketName = "app.socket";

enum class RequestKind { url, intent };

struct Request {
  RequestKind kind = RequestKind::url;
  std::string value;
  bool operator==(const Request&) const = default;
};

// A request's header line (without its newline): its kind and the length
// its value announces (1 to kMaxRequestBytes); an error whose message is
// what the server answers after "error ".
struct RequestHeader {
  RequestKind kind = RequestKind::url;
  std::size_t length = 0;
};
Result<RequestHeader> parseRequestHeader(std::string_view line);

// The socket of the app whose home is `appHome`.
std::filesystem::path socketPath(const std::filesystem::path& appHome);

// Hands the request to the running app. True when the app took it; false
// when no app is running (no socket, or nobody listening on it); an error
// when the request is too long or empty, the listener belongs to another
// user, the app refused it, or the exchange broke off or timed out.
Result<bool> send(const std::filesystem::path& socket, const Request& request,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

// How the server serves, timed on its loop's clock.
struct ServerOptions {
  // Connections open at once; one more is answered "error the app is busy
  // ..." and closed.
  std::size_t maxConnections = 16;
  // A connection that sends nothing for this long (before or within its
  // request), or does not take its answer, is closed.
  std::chrono::milliseconds idleTimeout{10000};
  // After a failed accept (out of descriptors, say) the next one waits this
  // long, twice as long after each further failure up to the most, so the
  // server does not spin while the failure lasts.
  std::chrono::milliseconds acceptRetry{50};
  std::chrono::milliseconds maxAcceptRetry{2000};
  // A line for each failed accept, with its pause; none when empty.
  std::function<void(std::string_view line)> log;
};

class AppChannelServer {
 public:
  // Takes a request on the loop; an error is sent back to the sender.
  using Handler = std::function<Result<void>(const Request&)>;

  // Listens at `socket`, replacing a socket file nobody listens on. An error
  // when another program listens there already, or the socket cannot be made.
  static Result<std::unique_ptr<AppChannelServer>> listen(runtime::MainLoop& loop, const std::filesystem::path& socket,
                                                          Handler handler, ServerOptions options = {});
  // Stops listening and removes the socket file.
  ~AppChannelServer();

  AppChannelServer(const AppChannelServer&) = delete;
  AppChannelServer& operator=(const AppChannelServer&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The bytes allocated for the value of each request being read now (a
  // value's buffer grows as its bytes arrive, whatever length its header
  // announced); on the loop.
  std::vector<std::size_t> valueBufferBytes() const;

 private:
  struct Impl;
  AppChannelServer(std::filesystem::path path, std::shared_ptr<Impl> impl);
  std::filesystem::path path_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zorb::appchannel
