#include "tools/devbackend/dev_web_server.h"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/websocket/web_socket_server.h"

namespace zorb::devbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string decoded(std::string_view text) { return foundation::removePercentEncoding(text).value_or(std::string(text)); }

std::vector<std::pair<std::string, std::optional<std::string>>> queryItems(std::string_view query) {
  std::vector<std::pair<std::string, std::optional<std::string>>> items;
  std::size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view item = query.substr(start, end - start);
    if (const std::size_t eq = item.find('='); eq != std::string_view::npos) {
      items.emplace_back(decoded(item.substr(0, eq)), decoded(item.substr(eq + 1)));
    } else {
      items.emplace_back(decoded(item), std::nullopt);
    }
    start = end + 1;
  }
  return items;
}

// Three completions of the typed text, in the web-search suggestion format;
// markers in the text make it answer empty, fail or garble the body.
DevWebServer::Response suggestions(const DevWebServer::Request& request) {
  std::string typed;
  for (const auto& [name, value] : request.query) {
    if (name == "q" && value) {
      typed = *value;
      break;
    }
  }
  // Markers in the typed text choose a failure: no suggestions, a server
  // error, or a body that is not JSON.
  if (typed.find("[suggest:fail]") != std::string::npos) return {500, "text/plain", "suggestions are down"};
  if (typed.find("[suggest:garbled]") != std::string::npos) return {200, "application/json", "{\"suggestionGroups\": [tru"};
  const bool empty = typed.find("[suggest:empty]") != std::string::npos;
  foundation::Json items = foundation::Json::array();
  for (const char* ending : {" weather", " news", " recipes"}) {
    if (empty) break;
    const std::string query = typed + ending;
    items.push_back({{"url", "https://search.dev.invalid/?q=" + query},
                     {"displayText", query},
                     {"query", query},
                     {"searchKind", "WebSearch"}});
  }
  foundation::Json body = {{"queryContext", {{"originalQuery", typed}}},
                           {"suggestionGroups", foundation::Json::array({{{"name", "Web"}, {"searchSuggestions", items}}})}};
  return {200, "application/json", body.dump()};
}

}  // namespace

struct DevWebServer::Impl {
  std::optional<asio::ssl::context> tls;  // outlives the connections that use it
  asio::io_context io;  // destroyed after everything below, with the connections it holds
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::string, Handler> routes;
  std::map<std::string, WebSocketHandler> webSocketRoutes;
  std::deque<Request> requests;
  std::vector<std::function<void()>> stopHooks;
  int port = 0;

  // Called with `mutex` held.
  void keep(const Request& request) {
    requests.push_back(request);
    requests.back().body.clear();
    if (requests.size() > kKeptRequests) requests.pop_front();
  }

  void record(const Request& request) {
    std::lock_guard lock(mutex);
    keep(request);
  }

  Response handle(Request request) {
    Handler handler;
    {
      std::lock_guard lock(mutex);
      keep(request);
      if (auto it = routes.find(request.path); it != routes.end()) {
        handler = it->second;
      } else {
        std::size_t longest = 0;
        for (const auto& [path, h] : routes) {
          if (path.ends_with('/') && path.size() > longest && request.path.starts_with(path)) {
            longest = path.size();
            handler = h;
          }
        }
      }
    }
    if (!handler) return {404, "text/plain", "not found", {}};
    return handler(request);
  }

  WebSocketHandler webSocketHandler(const std::string& path) const {
    std::lock_guard lock(mutex);
    auto it = webSocketRoutes.find(path);
    return it == webSocketRoutes.end() ? WebSocketHandler() : it->second;
  }

  void accept();
};

namespace {

DevWebServer::Request requestOf(const bhttp::request<bhttp::string_body>& message) {
  DevWebServer::Request r;
  r.method = std::string(message.method_string());
  const std::string target(message.target());
  const std::size_t mark = target.find('?');
  r.path = decoded(target.substr(0, mark));
  if (mark != std::string::npos) {
    r.rawQuery = target.substr(mark + 1);
    r.query = queryItems(r.rawQuery);
  }
  for (const auto& field : message) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    r.headers[name] = std::string(field.value());
  }
  r.body = message.body();
  return r;
}

// A connection's byte stream, plain or TLS, behind one type, so Beast's HTTP
// reading and writing are compiled once and not once for each kind of stream.
class ByteStream {
 public:
  using executor_type = asio::any_io_executor;
  using Completion = asio::any_completion_handler<void(beast::error_code, std::size_t)>;

  virtual ~ByteStream() = default;
  virtual executor_type get_executor() = 0;

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          readSome({asio::buffer_sequence_begin(b), asio::buffer_sequence_end(b)}, Completion(std::move(handler)));
        },
        token, buffers);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          writeSome({asio::buffer_sequence_begin(b), asio::buffer_sequence_end(b)}, Completion(std::move(handler)));
        },
        token, buffers);
  }

  // Runs `then` once the stream is ready for HTTP (after the TLS handshake),
  // not at all when the handshake fails.
  virtual void open(std::function<void()> then) = 0;
  virtual void shutdownSend() = 0;
  // Hands the stream over to a websocket peer; the stream is unusable after.
  virtual std::shared_ptr<websocket::WebSocketPeer> upgrade(websocket::UpgradeRequest request,
                                                            websocket::WebSocketPeerOptions options) = 0;

 protected:
  virtual void readSome(std::vector<asio::mutable_buffer> buffers, Completion handler) = 0;
  virtual void writeSome(std::vector<asio::const_buffer> buffers, Completion handler) = 0;
};

template <class Stream>
class ByteStreamOf final : public ByteStream {
 public:
  explicit ByteStreamOf(Stream stream) : stream_(std::move(stream)) {}

  executor_type get_executor() override { return stream_.get_executor(); }

  void open(std::function<void()> then) override {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      then();
    } else {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
      stream_.async_handshake(asio::ssl::stream_base::server, [this, then = std::move(then)](beast::error_code ec) {
        if (ec) return;
        beast::get_lowest_layer(stream_).expires_never();
        then();
      });
    }
  }

  void shutdownSend() override {
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  std::shared_ptr<websocket::WebSocketPeer> upgrade(websocket::UpgradeRequest request,
                                                    websocket::WebSocketPeerOptions options) override {
    return websocket::acceptWebSocket(std::move(stream_), std::move(request), std::move(options));
  }

 protected:
  // The handlers run on the stream's executor, as they would without the
  // erasure (an erased handler's own executor cannot be required to be
  // non-blocking, which Beast's streams ask of it).
  void readSome(std::vector<asio::mutable_buffer> buffers, Completion handler) override {
    stream_.async_read_some(std::move(buffers), asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }
  void writeSome(std::vector<asio::const_buffer> buffers, Completion handler) override {
    stream_.async_write_some(std::move(buffers), asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }

 private:
  Stream stream_;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::unique_ptr<ByteStream> stream, DevWebServer::Impl* server)
      : stream_(std::move(stream)), server_(server) {}

  void start() {
    stream_->open([self = shared_from_this()] { self->read(); });
  }

 private:
  void read() {
    request_ = {};
    auto self = shared_from_this();
    bhttp::async_read(*stream_, buffer_, request_, [self](beast::error_code ec, std::size_t) {
      if (!ec) self->respond();
    });
  }

  void respond() {
    DevWebServer::Request r = requestOf(request_);
    if (auto handler = server_->webSocketHandler(r.path)) {
      if (!beast::websocket::is_upgrade(request_)) {
        server_->record(r);
        return send({426, "text/plain", "upgrade required", {}}, false);
      }
      server_->record(r);
      DevWebServer::WebSocketAnswer answer = handler(r);
      if (answer.refusal || !answer.accept) {
        return send(answer.refusal.value_or(DevWebServer::Response{404, "text/plain", "not found", {}}), false);
      }
      websocket::WebSocketPeerOptions options;
      options.responseHeaders = std::move(answer.headers);
      auto peer = stream_->upgrade(std::move(request_), std::move(options));
      peer->start(answer.accept(peer));
      return;
    }
    send(server_->handle(std::move(r)), request_.keep_alive());
  }

  void send(DevWebServer::Response out, bool keepAlive) {
    response_ = {static_cast<bhttp::status>(out.status), request_.version()};
    response_.set(bhttp::field::content_type, out.contentType);
    for (const auto& [name, value] : out.headers) response_.insert(name, value);
    response_.keep_alive(keepAlive);
    response_.body() = std::move(out.body);
    response_.prepare_payload();
    auto self = shared_from_this();
    bhttp::async_write(*stream_, response_, [self](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (self->response_.keep_alive()) {
        self->read();
      } else {
        self->stream_->shutdownSend();
      }
    });
  }

  std::unique_ptr<ByteStream> stream_;
  DevWebServer::Impl* server_;
  beast::flat_buffer buffer_;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
};

}  // namespace

void DevWebServer::Impl::accept() {
  acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::unique_ptr<ByteStream> stream;
    if (tls) {
      using Tls = beast::ssl_stream<beast::tcp_stream>;
      stream = std::make_unique<ByteStreamOf<Tls>>(Tls(beast::tcp_stream(std::move(socket)), *tls));
    } else {
      stream = std::make_unique<ByteStreamOf<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)));
    }
    std::make_shared<Connection>(std::move(stream), this)->start();
    accept();
  });
}

DevWebServer::DevWebServer() : impl_(std::make_unique<Impl>()) { route("/suggestions", suggestions); }

DevWebServer::~DevWebServer() { stop(); }

void DevWebServer::route(std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = std::move(handler);
}

void DevWebServer::routeWebSocket(std::string path, WebSocketHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->webSocketRoutes[std::move(path)] = std::move(handler);
}

bool DevWebServer::start(int port, std::optional<TlsIdentity> tls) {
  if (tls) {
    asio::ssl::context context(asio::ssl::context::tls_server);
    beast::error_code ec;
    context.use_certificate_chain(asio::buffer(tls->certificatePem), ec);
    if (!ec) context.use_private_key(asio::buffer(tls->privateKeyPem), asio::ssl::context::pem, ec);
    if (ec) return false;
    impl_->tls.emplace(std::move(context));
  }
  beast::error_code ec;
  tcp::acceptor acceptor(impl_->io);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return false;
  impl_->port = acceptor.local_endpoint().port();
  impl_->acceptor.emplace(std::move(acceptor));
  impl_->accept();
  impl_->thread = std::thread([this] { impl_->io.run(); });
  return true;
}

void DevWebServer::onStop(std::function<void()> hook) {
  std::lock_guard lock(impl_->mutex);
  impl_->stopHooks.push_back(std::move(hook));
}

void DevWebServer::stop() {
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(impl_->mutex);
    hooks.swap(impl_->stopHooks);
  }
  for (auto& hook : hooks) hook();
  if (!impl_->thread.joinable()) return;
  impl_->io.stop();
  impl_->thread.join();
  impl_->acceptor.reset();
}

int DevWebServer::port() const { return impl_->port; }

std::string DevWebServer::baseURL() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string DevWebServer::webSocketURL(const std::string& path) const {
  return std::string(impl_->tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<DevWebServer::Request> DevWebServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->requests.begin(), impl_->requests.end()};
}

}  // namespace zorb::devbackend
