#include <boost/asio/bind_executor.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "platform/websocket/web_socket_server.h"
#include "tools/devbackend/web_server_stream.h"

namespace zorb::devbackend {

namespace {

class PlainWebServerStream final : public WebServerStream {
 public:
  explicit PlainWebServerStream(boost::asio::ip::tcp::socket socket) : stream_(std::move(socket)) {}

  executor_type get_executor() override { return stream_.get_executor(); }

  void open(std::function<void()> then) override { then(); }

  void shutdownSend() override {
    boost::beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  }

  std::shared_ptr<websocket::WebSocketPeer> upgrade(websocket::UpgradeRequest request,
                                                    std::vector<std::pair<std::string, std::string>> responseHeaders) override {
    websocket::WebSocketPeerOptions options;
    options.responseHeaders = std::move(responseHeaders);
    return websocket::acceptWebSocket(std::move(stream_), std::move(request), std::move(options));
  }

 protected:
  // The handlers run on the stream's executor, as they would without the
  // erasure (an erased handler's own executor cannot be required to be
  // non-blocking, which Beast's streams ask of it).
  void readSome(std::vector<boost::asio::mutable_buffer> buffers, Completion handler) override {
    stream_.async_read_some(std::move(buffers), boost::asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }
  void writeSome(std::vector<boost::asio::const_buffer> buffers, Completion handler) override {
    stream_.async_write_some(std::move(buffers), boost::asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }

 private:
  boost::beast::tcp_stream stream_;
};

}  // namespace

std::unique_ptr<WebServerStream> plainWebServerStream(boost::asio::ip::tcp::socket socket) {
  return std::make_unique<PlainWebServerStream>(std::move(socket));
}

}  // namespace zorb::devbackend
