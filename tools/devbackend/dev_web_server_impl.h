// The development web server's state: its routes, the requests it recorded,
// its listener and I/O thread. Shared by the server (dev_web_server.cpp)
// and its connections (dev_web_server_connection.cpp).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/devbackend/dev_web_server.h"

namespace boost::asio::ssl {
class context;
}  // namespace boost::asio::ssl

namespace zorb::devbackend {

class WebServerStream;

struct DevWebServer::Impl {
  std::shared_ptr<boost::asio::ssl::context> tls;  // outlives the connections that use it
  boost::asio::io_context io;  // destroyed after everything below, with the connections it holds
  std::optional<boost::asio::ip::tcp::acceptor> acceptor;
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

// Serves HTTP on an accepted connection, its requests answered by `server`.
void serveConnection(std::unique_ptr<WebServerStream> stream, DevWebServer::Impl* server);

}  // namespace zorb::devbackend
