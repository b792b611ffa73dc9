#include "tools/devbackend/web_server_stream.h"

#include <boost/beast/core/tcp_stream.hpp>

#include <utility>

#include "tools/devbackend/beast_web_server_stream.h"

namespace zorb::devbackend {

namespace {

class PlainWebServerStream final : public BeastWebServerStream<boost::beast::tcp_stream> {
 public:
  explicit PlainWebServerStream(boost::asio::ip::tcp::socket socket) : BeastWebServerStream(std::move(socket)) {}

  void open(std::function<void()> then) override { then(); }

  void shutdownSend() override {
    boost::beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  }
};

}  // namespace

std::unique_ptr<WebServerStream> plainWebServerStream(boost::asio::ip::tcp::socket socket) {
  return std::make_unique<PlainWebServerStream>(std::move(socket));
}

}  // namespace zorb::devbackend
