// The development web server's connections with TLS, and the TLS server
// context they share.
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <utility>

#include "tools/devbackend/beast_web_server_stream.h"
#include "tools/devbackend/web_server_stream.h"

namespace zorb::devbackend {

namespace {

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
