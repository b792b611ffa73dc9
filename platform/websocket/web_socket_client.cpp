#include "platform/websocket/web_socket_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <atomic>
#include <cerrno>
#include <deque>

#include "platform/foundation/url_components.h"
#include "platform/runtime/executor_link.h"
#include "platform/websocket/error_mapping.h"
#include "platform/websocket/web_socket_io.h"
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bws = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

using detail::closeReason;

namespace {

// Where a request's URL leads.
struct Target {
  bool tls = false;
  std::string host;      // for the resolver and the certificate check
  std::string hostHeader;  // "host" or "host:port"
  std::string port;
  std::string path;      // path and query, percent-encoded
};

Result<Target> targetOf(const std::string& url) {
  Result<foundation::UrlComponents> parsed = foundation::UrlComponents::parse(url);
  if (!parsed) return WebSocketError::other("The URL does not parse: " + parsed.error().message()).toError();
  Target t;
  const std::string scheme = parsed->scheme().value_or("");
  if (scheme == "wss" || scheme == "https") {
    t.tls = true;
  } else if (scheme != "ws" && scheme != "http") {
    return WebSocketError::other("Unsupported URL scheme \"" + scheme + "\"").toError();
  }
  const std::optional<std::string> host = parsed->host();
  if (!host || host->empty()) return WebSocketError::other("The URL has no host").toError();
  t.host = *host;
  if (t.host.size() > 2 && t.host.front() == '[' && t.host.back() == ']') t.host = t.host.substr(1, t.host.size() - 2);
  const int defaultPort = t.tls ? 443 : 80;
  const int port = parsed->port().value_or(defaultPort);
  t.port = std::to_string(port);
  const std::string hostText = t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host;
  t.hostHeader = port == defaultPort ? hostText : hostText + ":" + t.port;
  t.path = parsed->percentEncodedPath().empty() ? "/" : parsed->percentEncodedPath();
  if (const auto& query = parsed->percentEncodedQuery()) t.path += "?" + *query;
  return t;
}

struct Outgoing {
  enum class Kind { text, binary, ping } kind;
  std::string payload;
};

using Emit = std::function<void(WebSocketEvent)>;

// The bytes of one connection's messages that wait for the executor: the
// I/O thread adds what it hands over and pauses reading past the limit; the
// executor takes off what it handled and, below the limit again, has a
// paused connection go on.
struct PendingMessages {
  explicit PendingMessages(std::size_t l) : limit(l) {}
  const std::size_t limit;
  std::atomic<std::size_t> bytes{0};
  std::atomic<bool> paused{false};
};

// One connection attempt and, once open, the connection. Lives on the
// websocket I/O thread; every handler holds it.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  virtual ~Connection() = default;
  virtual void start() = 0;
  virtual void send(Outgoing item) = 0;
  virtual void close(std::uint16_t code, std::string reason) = 0;
  // No more events: an open connection closes with 1000, another stops.
  virtual void abandon() = 0;
  // Reads again after a pause for the executor.
  virtual void resumeReading() = 0;
};

// The connection over a plain or a TLS transport; the websocket operations
// it starts are compiled elsewhere (web_socket_stream.h).
class StreamConnection final : public Connection {
 public:
  StreamConnection(asio::io_context& io, Target target, WebSocketRequest request, std::size_t maxMessageSize, Emit emit,
                   std::shared_ptr<PendingMessages> pending, detail::Transport transport)
      : resolver_(io),
        ws_(std::move(transport)),
        deadline_(io),
        target_(std::move(target)),
        request_(std::move(request)),
        maxMessageSize_(maxMessageSize),
        emit_(std::move(emit)),
        pending_(std::move(pending)) {}

  void start() override {
    auto self = sharedThis();
    deadline_.expires_after(request_.timeout);
    deadline_.async_wait([self](beast::error_code ec) {
      if (ec || self->phase_ >= Phase::open) return;
      self->timedOut_ = true;
      self->abort();
    });
    resolver_.async_resolve(target_.host, target_.port,
                            [self](beast::error_code ec, tcp::resolver::results_type results) {
                              self->onResolved(ec, std::move(results));
                            });
  }

  void send(Outgoing item) override {
    if (phase_ != Phase::open || closing_) return;
    queue_.push_back(std::move(item));
    drain();
  }

  void close(std::uint16_t code, std::string reason) override {
    if (finished_ || closing_) return;
    if (phase_ != Phase::open) {
      abort();
      finish(WebSocketEvent{WebSocketEvent::Cancelled{}});
      return;
    }
    closing_ = true;
    auto self = sharedThis();
    detail::asyncClose(ws_, closeReason(code, reason), [self](beast::error_code ec) { self->onClosed(ec); });
  }

  void abandon() override {
    abandoned_ = true;
    if (phase_ == Phase::open && !closing_ && !finished_) {
      closing_ = true;
      auto self = sharedThis();
      detail::asyncClose(ws_, closeReason(kCloseNormal, {}), [self](beast::error_code) {});
    } else if (phase_ != Phase::open) {
      abort();
    }
  }

  void resumeReading() override {
    // A close under way reads for itself.
    if (!readPaused_ || finished_ || closing_) return;
    readPaused_ = false;
    read();
  }

 private:
  enum class Phase { connecting, open };
  std::shared_ptr<StreamConnection> sharedThis() {
    return std::static_pointer_cast<StreamConnection>(shared_from_this());
  }
  detail::Transport::Stream& transport() { return ws_.next_layer().next_layer().stream(); }
  beast::tcp_stream& tcpStream() { return transport().tcp(); }
  const SSL* sslHandle() { return transport().ssl(); }

  void abort() {
    resolver_.cancel();
    beast::error_code ignored;
    tcpStream().socket().shutdown(tcp::socket::shutdown_both, ignored);
    tcpStream().socket().close(ignored);
  }

  void finish(WebSocketEvent event) {
    if (finished_) return;
    finished_ = true;
    deadline_.cancel();
    if (!abandoned_) emit_(std::move(event));
  }

  void fail(const beast::error_code& ec) {
    finish(WebSocketEvent{WebSocketEvent::Failed{detail::mapError(ec, sslHandle(), timedOut_)}});
  }

  void onResolved(beast::error_code ec, tcp::resolver::results_type results) {
    if (finished_) return;
    if (ec) return fail(ec);
    auto self = sharedThis();
    tcpStream().async_connect(results, [self](beast::error_code ec, const tcp::endpoint&) { self->onConnected(ec); });
  }

  void onConnected(beast::error_code ec) {
    if (finished_) return;
    if (ec) return fail(ec);
    beast::error_code ignored;
    tcpStream().socket().set_option(tcp::no_delay(true), ignored);
    if (target_.tls) {
      auto self = sharedThis();
      transport().clientHandshake(target_.host, detail::DoneHandler([self](beast::error_code ec) {
                                    if (self->finished_) return;
                                    if (ec) return self->fail(ec);
                                    self->upgrade();
                                  }));
    } else {
      upgrade();
    }
  }

  void upgrade() {
    bws::stream_base::timeout timeouts;
    timeouts.handshake_timeout = request_.timeout;
    timeouts.idle_timeout = bws::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(maxMessageSize_);
    ws_.auto_fragment(false);
    ws_.set_option(bws::stream_base::decorator([headers = request_.headers](bws::request_type& req) {
      req.set(beast::http::field::user_agent, "zorb");
      for (const auto& [name, value] : headers) req.insert(name, value);
    }));
    ws_.control_callback([this](bws::frame_type kind, beast::string_view payload) {
      if (abandoned_ || finished_) return;
      if (kind == bws::frame_type::ping) emit_(WebSocketEvent{WebSocketEvent::Ping{std::string(payload)}});
      if (kind == bws::frame_type::pong) emit_(WebSocketEvent{WebSocketEvent::Pong{std::string(payload)}});
    });
    auto self = sharedThis();
    detail::asyncHandshake(ws_, reply_, target_.hostHeader, target_.path,
                           [self](beast::error_code ec) { self->onUpgraded(ec); });
  }

  void onUpgraded(beast::error_code ec) {
    if (finished_) return;
    const auto& gate = ws_.next_layer();
    if (ec && gate.closedWithoutReply() && !timedOut_) {
      return finish(WebSocketEvent{WebSocketEvent::Failed{WebSocketError::network(
          WebSocketError::NetworkKind::posix, ECONNRESET, "The network connection was lost.")}});
    }
    if (ec) {
      const UpgradeReplyParser& reply = gate.reply();
      if (reply.state() == UpgradeReplyParser::State::complete && reply.status() != 101) {
        return finish(WebSocketEvent{WebSocketEvent::Failed{WebSocketError::upgradeRefused(reply.status(), reply.headers())}});
      }
      if (reply.state() == UpgradeReplyParser::State::invalid) {
        return finish(WebSocketEvent{WebSocketEvent::Failed{WebSocketError::invalidUpgradeReply(reply.failure())}});
      }
      if (!timedOut_ && !gate.closedWithoutReply() && detail::isWebSocketError(ec)) {
        return finish(WebSocketEvent{WebSocketEvent::Failed{WebSocketError::invalidUpgradeReply(ec.message())}});
      }
      return fail(ec);
    }
    phase_ = Phase::open;
    deadline_.cancel();
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& field : reply_) headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    emit_(WebSocketEvent{WebSocketEvent::Connected{std::move(headers)}});
    read();
    drain();
  }

  void read() {
    auto self = sharedThis();
    detail::asyncRead(ws_, buffer_, [self](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (finished_) return;
    if (ec) {
      if (ec == bws::error::closed) return finish(disconnectedEvent());
      if (closing_ && ec == asio::error::operation_aborted) return;  // the close reports
      return fail(ec);
    }
    std::string bytes = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!abandoned_) {
      if (ws_.got_text()) {
        emit_(WebSocketEvent{WebSocketEvent::Text{std::move(bytes)}});
      } else {
        emit_(WebSocketEvent{WebSocketEvent::Binary{std::move(bytes)}});
      }
    }
    if (pending_->bytes.load() > pending_->limit) {
      pending_->paused.store(true);
      readPaused_ = true;
      // Unless the executor caught up meanwhile, it has reading resume.
      if (pending_->bytes.load() > pending_->limit) return;
      pending_->paused.store(false);
      readPaused_ = false;
    }
    read();
  }

  WebSocketEvent disconnectedEvent() {
    const bws::close_reason& reason = ws_.reason();
    const std::uint16_t code = reason.code == bws::close_code::none ? static_cast<std::uint16_t>(kCloseNoStatus) : static_cast<std::uint16_t>(reason.code);
    return WebSocketEvent{WebSocketEvent::Disconnected{std::string(reason.reason.c_str()), code}};
  }

  void onClosed(beast::error_code ec) {
    if (finished_) return;
    if (ec) return fail(ec);
    finish(disconnectedEvent());
  }

  void drain() {
    if (writing_ || queue_.empty() || phase_ != Phase::open || closing_ || finished_) return;
    writing_ = true;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    auto self = sharedThis();
    auto done = [self](beast::error_code ec, std::size_t = 0) {
      self->writing_ = false;
      if (ec) {
        if (!self->closing_ && ec != asio::error::operation_aborted) self->fail(ec);
        return;
      }
      self->drain();
    };
    if (current_.kind == Outgoing::Kind::ping) {
      detail::asyncPing(ws_, bws::ping_data(current_.payload.substr(0, 125)),
                        [done](beast::error_code ec) mutable { done(ec); });
      return;
    }
    ws_.text(current_.kind == Outgoing::Kind::text);
    detail::asyncWrite(ws_, asio::buffer(current_.payload), done);
  }

  tcp::resolver resolver_;
  detail::WebSocketStream ws_;
  asio::steady_timer deadline_;
  Target target_;
  WebSocketRequest request_;
  std::size_t maxMessageSize_;
  Emit emit_;
  std::shared_ptr<PendingMessages> pending_;
  bws::response_type reply_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> queue_;
  Outgoing current_{Outgoing::Kind::text, {}};
  Phase phase_ = Phase::connecting;
  bool writing_ = false;
  bool closing_ = false;
  bool finished_ = false;
  bool abandoned_ = false;
  bool timedOut_ = false;
  bool readPaused_ = false;
};

// The size of a message event; 0 for the others.
std::size_t messageBytes(const WebSocketEvent& event) {
  if (const auto* text = event.get<WebSocketEvent::Text>()) return text->text.size();
  if (const auto* binary = event.get<WebSocketEvent::Binary>()) return binary->bytes.size();
  return 0;
}

}  // namespace

struct WebSocketClient::Impl : std::enable_shared_from_this<Impl> {
  Impl(WebSocketRequest r, Options o, runtime::Executor& executor, EventHandler h)
      : request(std::move(r)), options(std::move(o)), link(executor.link()), handler(std::move(h)),
        io(detail::webSocketIoContext()) {}

  WebSocketRequest request;
  Options options;
  std::shared_ptr<runtime::ExecutorLink> link;
  EventHandler handler;  // touched on the delivery thread only
  std::atomic<bool> alive{true};
  std::atomic<std::uint64_t> generation{0};
  asio::io_context& io;
  // I/O thread only.
  std::shared_ptr<Connection> connection;
  std::optional<ssl::context> tls;
  std::optional<WebSocketError> tlsSetupError;

  // I/O thread.
  void deliver(std::uint64_t gen, const std::shared_ptr<PendingMessages>& pending, WebSocketEvent event) {
    const std::size_t size = messageBytes(event);
    pending->bytes.fetch_add(size);
    link->post([self = shared_from_this(), gen, pending, size, event = std::move(event)]() mutable {
      if (self->alive.load() && self->generation.load() == gen && self->handler) {
        // A copy: the handler may destroy the client, which clears its own.
        EventHandler handler = self->handler;
        handler(std::move(event));
      }
      if (pending->bytes.fetch_sub(size) - size <= pending->limit && pending->paused.exchange(false)) {
        asio::post(self->io, [self, gen] {
          if (self->generation.load() == gen && self->connection) self->connection->resumeReading();
        });
      }
    });
  }

  // I/O thread.
  ssl::context* tlsContext() {
    if (tls || tlsSetupError) return tls ? &*tls : nullptr;
    ssl::context context(ssl::context::tls_client);
    beast::error_code ec;
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                        ec);
    context.set_default_verify_paths(ec);
    if (options.trustedCertificatePem) {
      context.add_certificate_authority(asio::buffer(*options.trustedCertificatePem), ec);
      if (ec) {
        tlsSetupError = WebSocketError::other("The trusted certificate is not a valid PEM certificate");
        return nullptr;
      }
    }
    tls.emplace(std::move(context));
    return &*tls;
  }

  // I/O thread.
  void open(std::uint64_t gen) {
    if (connection) connection->abandon();
    connection.reset();
    std::weak_ptr<Impl> weak = weak_from_this();
    auto pending = std::make_shared<PendingMessages>(options.maxPendingBytes);
    Emit emit = [weak, gen, pending](WebSocketEvent event) {
      if (auto self = weak.lock()) self->deliver(gen, pending, std::move(event));
    };
    Result<Target> target = targetOf(request.url);
    if (!target) {
      WebSocketError error = WebSocketError::other(target.error().message());
      return emit(WebSocketEvent{WebSocketEvent::Failed{std::move(error)}});
    }
    if (target->tls) {
      ssl::context* context = tlsContext();
      if (context == nullptr) return emit(WebSocketEvent{WebSocketEvent::Failed{*tlsSetupError}});
      connection = std::make_shared<StreamConnection>(
          io, std::move(*target), request, options.maxMessageSize, std::move(emit), pending,
          detail::tlsTransport(beast::ssl_stream<beast::tcp_stream>(io, *context)));
    } else {
      connection = std::make_shared<StreamConnection>(io, std::move(*target), request, options.maxMessageSize,
                                                      std::move(emit), pending,
                                                      detail::plainTransport(beast::tcp_stream(io)));
    }
    connection->start();
  }
};

WebSocketClient::WebSocketClient(WebSocketRequest request, Options options, runtime::Executor& deliverOn,
                                 EventHandler handler)
    : request_(request), impl_(std::make_shared<Impl>(std::move(request), std::move(options), deliverOn, std::move(handler))) {}

WebSocketClient::~WebSocketClient() {
  impl_->alive.store(false);
  impl_->handler = nullptr;
  asio::post(impl_->io, [impl = impl_] {
    if (impl->connection) impl->connection->abandon();
    impl->connection.reset();
  });
}

WebSocketFactory WebSocketClient::factory(Options options, runtime::Executor& deliverOn) {
  return [options = std::move(options), &deliverOn](const WebSocketRequest& request, EventHandler handler) {
    return std::make_unique<WebSocketClient>(request, options, deliverOn, std::move(handler));
  };
}

void WebSocketClient::connect() {
  const std::uint64_t gen = impl_->generation.fetch_add(1) + 1;
  asio::post(impl_->io, [impl = impl_, gen] {
    if (impl->generation.load() == gen) impl->open(gen);
  });
}

void WebSocketClient::write(std::string text) {
  asio::post(impl_->io, [impl = impl_, text = std::move(text)]() mutable {
    if (impl->connection) impl->connection->send({Outgoing::Kind::text, std::move(text)});
  });
}

void WebSocketClient::writeBinary(std::string bytes) {
  asio::post(impl_->io, [impl = impl_, bytes = std::move(bytes)]() mutable {
    if (impl->connection) impl->connection->send({Outgoing::Kind::binary, std::move(bytes)});
  });
}

void WebSocketClient::ping(std::string payload) {
  asio::post(impl_->io, [impl = impl_, payload = std::move(payload)]() mutable {
    if (impl->connection) impl->connection->send({Outgoing::Kind::ping, std::move(payload)});
  });
}

void WebSocketClient::close(std::uint16_t code, std::string reason) {
  asio::post(impl_->io, [impl = impl_, code, reason = std::move(reason)]() mutable {
    if (impl->connection) impl->connection->close(code, std::move(reason));
  });
}

}  // namespace zorb::websocket
