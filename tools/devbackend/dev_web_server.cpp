#include "tools/devbackend/dev_web_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>

#include "tools/devbackend/dev_web_server_impl.h"
#include "tools/devbackend/web_server_stream.h"
#include "tools/devbackend/web_suggestions.h"

namespace zorb::devbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void DevWebServer::Impl::accept() {
  acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::unique_ptr<WebServerStream> stream =
        tls ? tlsWebServerStream(std::move(socket), *tls) : plainWebServerStream(std::move(socket));
    serveConnection(std::move(stream), this);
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
