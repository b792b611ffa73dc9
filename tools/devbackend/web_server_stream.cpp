#include "tools/devbackend/web_server_stream.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <utility>

#include "platform/websocket/web_socket_server.h"

namespace zorb::devbackend {

namespace {

// What both kinds of connection do alike on their Beast stream: its
// executor, its reads and writes, and the hand-over to the websocket peer.
template <class Stream>
class BeastWebServerStream : public WebServerStream {
 public:
  executor_type get_executor() override { return stream_.get_executor(); }

  std::shared_ptr<websocket::WebSocketPeer> upgrade(websocket::UpgradeRequest request,
                                                    std::vector<std::pair<std::string, std::string>> responseHeaders) override {
    websocket::WebSocketPeerOptions options;
    options.responseHeaders = std::move(responseHeaders);
    return websocket::acceptWebSocket(std::move(stream_), std::move(request), std::move(options));
  }

 protected:
  template <class... Args>
  explicit BeastWebServerStream(Args&&... args) : stream_(std::forward<Args>(args)...) {}

  // The handlers run on the stream's executor, as they would without the
  // erasure (an erased handler's own executor cannot be required to be
  // non-blocking, which Beast's streams ask of it).
  void readSome(std::vector<boost::asio::mutable_buffer> buffers, Completion handler) override {
    stream_.async_read_some(std::move(buffers), boost::asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }
  void writeSome(std::vector<boost::asio::const_buffer> buffers, Completion handler) override {
    stream_.async_write_some(std::move(buffers), boost::asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }

  Stream stream_;
};

class PlainWebServerStream final : public BeastWebServerStream<boost::beast::tcp_stream> {
 public:
  explicit PlainWebServerStream(boost::asio::ip::tcp::socket socket) : BeastWebServerStream(std::move(socket)) {}

  void open(std::function<void()> then) override { then(); }

  void shutdownSend() override {
    boost::beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  }
};

class TlsWebServerStream final : public BeastWebServerStream<boost::beast::ssl_stream<boost::beast::tcp_stream>> {
 public:
  TlsWebServerStream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls)
      : BeastWebServerStream(boost::beast::tcp_stream(std::move(socket)), tls) {}

  void open(std::function<void()> then) override {
    boost::beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
    stream_.async_handshake(boost::asio::ssl::stream_base::server,
                            [this, then = std::move(then)](boost::beast::error_code ec) {
                              if (ec) return;
                              boost::beast::get_lowest_layer(stream_).expires_never();
                              then();
                            });
  }

  void shutdownSend() override {
    boost::beast::error_code ignored;
    boost::beast::get_lowest_layer(stream_).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  }
};

}  // namespace

std::unique_ptr<WebServerStream> plainWebServerStream(boost::asio::ip::tcp::socket socket) {
  return std::make_unique<PlainWebServerStream>(std::move(socket));
}

std::shared_ptr<boost::asio::ssl::context> tlsServerContext(const std::string& certificatePem,
                                                            const std::string& privateKeyPem) {
  auto context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
  boost::beast::error_code ec;
  context->use_certificate_chain(boost::asio::buffer(certificatePem), ec);
  if (!ec) context->use_private_key(boost::asio::buffer(privateKeyPem), boost::asio::ssl::context::pem, ec);
  if (ec) return nullptr;
  return context;
}

std::unique_ptr<WebServerStream> tlsWebServerStream(boost::asio::ip::tcp::socket socket,
                                                    boost::asio::ssl::context& tls) {
  return std::make_unique<TlsWebServerStream>(std::move(socket), tls);
}

}  // namespace zorb::devbackend
