// The byte stream of one development web server connection, plain or TLS,
// behind one type, so Beast's HTTP reading and writing are compiled once (in
// dev_web_server.cpp) and not once for each kind of stream. Each kind is made
// in web_server_stream.cpp, where its Asio and Beast operations are compiled.
//
// Threading: use on the server's I/O thread, which runs the completions.
//
//   std::unique_ptr<WebServerStream> stream = plainWebServerStream(std::move(socket));
//   stream->open([&] { http::async_read(*stream, buffer, request, done); });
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

class WebServerStream {
 public:
  using executor_type = boost::asio::any_io_executor;
  using Completion = boost::asio::any_completion_handler<void(boost::beast::error_code, std::size_t)>;

  virtual ~WebServerStream() = default;
  virtual executor_type get_executor() = 0;

  // The AsyncReadStream and AsyncWriteStream operations Beast's HTTP reading
  // and writing use.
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
  // not at all when the handshake fails.
  virtual void open(std::function<void()> then) = 0;
  virtual void shutdownSend() = 0;
  // Hands the stream over to a websocket peer that accepts `request`,
  // adding `responseHeaders` to its 101 reply; `alreadyRead` holds the bytes
  // read past the request, which the peer reads first. The stream is
  // unusable after.
  virtual std::shared_ptr<websocket::WebSocketPeer> upgrade(
      boost::beast::http::request<boost::beast::http::string_body> request,
      std::vector<std::pair<std::string, std::string>> responseHeaders, std::string alreadyRead) = 0;

 protected:
  virtual void readSome(std::vector<boost::asio::mutable_buffer> buffers, Completion handler) = 0;
  virtual void writeSome(std::vector<boost::asio::const_buffer> buffers, Completion handler) = 0;
};

// The TLS server context of a certificate chain and its private key (PEM);
// null when they do not load.
std::shared_ptr<boost::asio::ssl::context> tlsServerContext(const std::string& certificatePem,
                                                            const std::string& privateKeyPem);

// An accepted connection without TLS.
std::unique_ptr<WebServerStream> plainWebServerStream(boost::asio::ip::tcp::socket socket);
// An accepted connection with TLS as the server of `tls`, which outlives the stream.
std::unique_ptr<WebServerStream> tlsWebServerStream(boost::asio::ip::tcp::socket socket,
                                                    boost::asio::ssl::context& tls);

}  // namespace zorb::devbackend
