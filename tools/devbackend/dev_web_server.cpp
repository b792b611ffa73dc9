#include "tools/devbackend/dev_web_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/percent_encoding.h"
#include "tools/devbackend/web_server_stream.h"
#include "tools/devbackend/web_suggestions.h"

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

}  // namespace

struct DevWebServer::Impl {
  std::shared_ptr<asio::ssl::context> tls;  // outlives the connections that use it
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

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::unique_ptr<WebServerStream> stream, DevWebServer::Impl* server)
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
      auto peer = stream_->upgrade(std::move(request_), std::move(answer.headers));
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

  std::unique_ptr<WebServerStream> stream_;
  DevWebServer::Impl* server_;
  beast::flat_buffer buffer_;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
};

}  // namespace

void DevWebServer::Impl::accept() {
  acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::unique_ptr<WebServerStream> stream =
        tls ? tlsWebServerStream(std::move(socket), *tls) : plainWebServerStream(std::move(socket));
    std::make_shared<Connection>(std::move(stream), this)->start();
    accept();
  });
}

DevWebServer::DevWebServer() : impl_(std::make_unique<Impl>()) { route("/suggestions", webSuggestions); }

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
    std::shared_ptr<asio::ssl::context> context = tlsServerContext(tls->certificatePem, tls->privateKeyPem);
    if (!context) return false;
    impl_->tls = std::move(context);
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
