// The byte streams of the development web server's connections: a plain or
// TLS stream behind one type, so Beast's HTTP reading and writing are
// compiled once and not once for each kind of stream, and the code that
// knows TLS stays in a source of its own.
//
// Threading: a stream is used on its I/O thread only. Ownership: the
// connection owns its stream until it hands it to a websocket peer.
//
//   auto stream = tls ? tlsByteStream(std::move(socket), *tls) : plainByteStream(std::move(socket));
//   stream->open([=] { http::async_read(*stream, buffer, request, handler); });
#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/websocket/web_socket_peer.h"

namespace boost::asio::ssl {
class context;
}  // namespace boost::asio::ssl

namespace zorb::devbackend {

// A stream as Beast's HTTP operations use it (AsyncReadStream and
// AsyncWriteStream); the plain or TLS stream underneath does the work.
class ByteStream {
 public:
  using executor_type = boost::asio::any_io_executor;
  using Completion = boost::asio::any_completion_handler<void(boost::beast::error_code, std::size_t)>;

  virtual ~ByteStream() = default;
  virtual executor_type get_executor() = 0;

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          readSome({boost::asio::buffer_sequence_begin(b), boost::asio::buffer_sequence_end(b)},
                   Completion(std::move(handler)));
        },
        token, buffers);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          writeSome({boost::asio::buffer_sequence_begin(b), boost::asio::buffer_sequence_end(b)},
                    Completion(std::move(handler)));
        },
        token, buffers);
  }

  // Runs `then` once the stream is ready for HTTP (after the TLS handshake),
  // not at all when the handshake fails or takes over ten seconds.
  virtual void open(std::function<void()> then) = 0;
  // Ends the sending side of the connection.
  virtual void shutdownSend() = 0;
  // Hands the stream over to a websocket peer, whose 101 reply adds
  // `responseHeaders`; the stream is unusable after.
  virtual std::shared_ptr<websocket::WebSocketPeer> upgrade(
      boost::beast::http::request<boost::beast::http::string_body> request,
      std::vector<std::pair<std::string, std::string>> responseHeaders) = 0;

 protected:
  virtual void readSome(std::vector<boost::asio::mutable_buffer> buffers, Completion handler) = 0;
  virtual void writeSome(std::vector<boost::asio::const_buffer> buffers, Completion handler) = 0;
};

std::unique_ptr<ByteStream> plainByteStream(boost::asio::ip::tcp::socket socket);
// `context` must outlive the stream.
std::unique_ptr<ByteStream> tlsByteStream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& context);

// A TLS server context with the given certificate chain and private key (PEM);
// null when either does not load.
std::shared_ptr<boost::asio::ssl::context> tlsServerContext(const std::string& certificatePem,
                                                            const std::string& privateKeyPem);

}  // namespace zorb::devbackend
