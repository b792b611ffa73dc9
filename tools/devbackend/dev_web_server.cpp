#include "tools/devbackend/dev_web_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"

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

// Three completions of the typed text, in the web-search suggestion format.
DevWebServer::Response suggestions(const DevWebServer::Request& request) {
  std::string typed;
  for (const auto& [name, value] : request.query) {
    if (name == "q" && value) {
      typed = *value;
      break;
    }
  }
  foundation::Json items = foundation::Json::array();
  for (const char* ending : {" weather", " news", " recipes"}) {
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
  asio::io_context io;  // first: destroyed last, after the connections it holds
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::string, Handler> routes;
  std::vector<Request> requests;
  int port = 0;

  Response handle(Request request) {
    Handler handler;
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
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
    if (!handler) return {404, "text/plain", "not found"};
    return handler(request);
  }

  void accept();
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, DevWebServer::Impl* server) : socket_(std::move(socket)), server_(server) {}

  void read() {
    request_ = {};
    bhttp::async_read(socket_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->respond();
    });
  }

 private:
  void respond() {
    DevWebServer::Request r;
    r.method = std::string(request_.method_string());
    const std::string target(request_.target());
    const std::size_t mark = target.find('?');
    r.path = decoded(target.substr(0, mark));
    if (mark != std::string::npos) {
      r.rawQuery = target.substr(mark + 1);
      r.query = queryItems(r.rawQuery);
    }
    for (const auto& field : request_) {
      std::string name(field.name_string());
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      r.headers[name] = std::string(field.value());
    }
    DevWebServer::Response out = server_->handle(std::move(r));
    response_ = {static_cast<bhttp::status>(out.status), request_.version()};
    response_.set(bhttp::field::content_type, out.contentType);
    response_.keep_alive(request_.keep_alive());
    response_.body() = std::move(out.body);
    response_.prepare_payload();
    bhttp::async_write(socket_, response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (self->response_.keep_alive()) {
        self->read();
      } else {
        beast::error_code ignored;
        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
      }
    });
  }

  tcp::socket socket_;
  DevWebServer::Impl* server_;
  beast::flat_buffer buffer_;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
};

}  // namespace

void DevWebServer::Impl::accept() {
  acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::make_shared<Connection>(std::move(socket), this)->read();
    accept();
  });
}

DevWebServer::DevWebServer() : impl_(std::make_unique<Impl>()) { route("/suggestions", suggestions); }

DevWebServer::~DevWebServer() { stop(); }

void DevWebServer::route(std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = std::move(handler);
}

bool DevWebServer::start(int port) {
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

void DevWebServer::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->io.stop();
  impl_->thread.join();
  impl_->acceptor.reset();
}

int DevWebServer::port() const { return impl_->port; }

std::string DevWebServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::vector<DevWebServer::Request> DevWebServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace zorb::devbackend
