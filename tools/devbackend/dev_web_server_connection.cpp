// One connection of the development web server: reads each HTTP request,
// answers it from the server's routes or hands the connection over to a
// websocket peer.
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>

#include "platform/foundation/percent_encoding.h"
#include "tools/devbackend/dev_web_server_impl.h"
#include "tools/devbackend/web_server_stream.h"

namespace zorb::devbackend {

namespace beast = boost::beast;
namespace bhttp = beast::http;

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
      // A client may send its first frames along with the request: they
      // are in the buffer already.
      auto peer = stream_->upgrade(std::move(request_), std::move(answer.headers),
                                   beast::buffers_to_string(buffer_.data()));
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

void serveConnection(std::unique_ptr<WebServerStream> stream, DevWebServer::Impl* server) {
  std::make_shared<Connection>(std::move(stream), server)->start();
}

}  // namespace zorb::devbackend
