/*
 * Puts a plain TCP stream and a TLS stream behind the one ByteStream type, so that code written
 * against ByteStream need not know which it has. The two factory functions wrap an accepted socket
 * in a ByteStreamOf. open() has to finish before HTTP is read or written, since on TLS it performs
 * the handshake, and upgrade() ends the wrapper's use by moving the stream out.
 */
#include "tools/devbackend/dev_web_server_streams.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <type_traits>

#include "platform/websocket/web_socket_server.h"

namespace zorb::devbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

template <class Stream>
class ByteStreamOf final : public ByteStream {
 public:
  explicit ByteStreamOf(Stream stream) : stream_(std::move(stream)) {}

  executor_type get_executor() override { return stream_.get_executor(); }

  void open(std::function<void()> then) override {
    // Decided at compile time because tcp_stream has no async_handshake. The plain stream runs
    // `then` inside this call, the TLS one later from the handshake's handler.
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      then();
    } else {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
      stream_.async_handshake(asio::ssl::stream_base::server, [this, then = std::move(then)](beast::error_code ec) {
        // On failure or timeout `then` is destroyed uncalled, which releases whatever it captured.
        if (ec) return;
        // The deadline stays on the TCP stream until changed, so without this the ten seconds
        // would also cut off later reads and writes.
        beast::get_lowest_layer(stream_).expires_never();
        then();
      });
    }
  }

  void shutdownSend() override {
    beast::error_code ignored;
    // Acts on the TCP socket under either kind of stream; the receiving side stays open.
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  std::shared_ptr<websocket::WebSocketPeer> upgrade(
      beast::http::request<beast::http::string_body> request,
      std::vector<std::pair<std::string, std::string>> responseHeaders) override {
    websocket::WebSocketPeerOptions options;
    options.responseHeaders = std::move(responseHeaders);
    return websocket::acceptWebSocket(std::move(stream_), std::move(request), std::move(options));
  }

 protected:
  // The handlers run on the stream's executor, as they would without the
  // erasure (an erased handler's own executor cannot be required to be
  // non-blocking, which Beast's streams ask of it).
  void readSome(std::vector<asio::mutable_buffer> buffers, Completion handler) override {
    // Only the buffer descriptors are passed along, so the memory they point to must stay valid
    // until the handler runs.
    stream_.async_read_some(std::move(buffers), asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }
  void writeSome(std::vector<asio::const_buffer> buffers, Completion handler) override {
    stream_.async_write_some(std::move(buffers), asio::bind_executor(stream_.get_executor(), std::move(handler)));
  }

 private:
  Stream stream_;
};

}  // namespace

std::unique_ptr<ByteStream> plainByteStream(tcp::socket socket) {
  return std::make_unique<ByteStreamOf<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)));
}

std::unique_ptr<ByteStream> tlsByteStream(tcp::socket socket, asio::ssl::context& context) {
  using Tls = beast::ssl_stream<beast::tcp_stream>;
  return std::make_unique<ByteStreamOf<Tls>>(Tls(beast::tcp_stream(std::move(socket)), context));
}

std::shared_ptr<asio::ssl::context> tlsServerContext(const std::string& certificatePem,
                                                     const std::string& privateKeyPem) {
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  beast::error_code ec;
  context->use_certificate_chain(asio::buffer(certificatePem), ec);
  // The certificate goes first: OpenSSL then also rejects a key that does not belong to it.
  // Skipping this step after an error keeps that error in `ec`.
  if (!ec) context->use_private_key(asio::buffer(privateKeyPem), asio::ssl::context::pem, ec);
  if (ec) return nullptr;
  return context;
}

}  // namespace zorb::devbackend
