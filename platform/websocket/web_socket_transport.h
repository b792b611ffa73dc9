// Transport: the byte stream under a Beast websocket stream, plain TCP or TLS
// over TCP, behind one type.
//
// Beast's websocket operations are templates over the stream below them, and
// every layer under them (TLS records, the TCP stream's timeouts) is a
// template over each operation's handler: with the plain and the TLS stream
// as separate next layers, every websocket operation was compiled twice, each
// time with the whole TLS machinery inlined into it. Under Transport the
// websocket operations are compiled once, and the plain and TLS streams' reads
// and writes once each, in their own units (web_socket_transport_plain.cpp,
// web_socket_transport_tls.cpp), behind virtual calls with type-erased
// handlers.
//
// Internal to platform/websocket; includes Boost. Used from the thread that
// runs the stream's executor only.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::beast {
template <class NextLayer>
class ssl_stream;
}

namespace zorb::websocket::detail {

// A move-only completion handler of one signature, type-erased. It carries no
// associated executor: the transport's operations complete on the stream's
// own executor, which is the executor of every operation above it.
template <class Signature>
class ErasedHandler;

template <class... Args>
class ErasedHandler<void(Args...)> {
 public:
  ErasedHandler() = default;
  template <class Handler>
  explicit ErasedHandler(Handler handler) : call_(std::make_unique<Holder<Handler>>(std::move(handler))) {}

  void operator()(Args... args) {
    std::unique_ptr<Base> call = std::move(call_);
    call->invoke(std::forward<Args>(args)...);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void invoke(Args... args) = 0;
  };
  template <class Handler>
  struct Holder final : Base {
    explicit Holder(Handler h) : handler(std::move(h)) {}
    void invoke(Args... args) override { std::move(handler)(std::forward<Args>(args)...); }
    Handler handler;
  };
  std::unique_ptr<Base> call_;
};

using TransferHandler = ErasedHandler<void(boost::beast::error_code, std::size_t)>;
using DoneHandler = ErasedHandler<void(boost::beast::error_code)>;

class Transport {
 public:
  using executor_type = boost::asio::any_io_executor;

  // One kind of stream under the transport.
  class Stream {
   public:
    virtual ~Stream() = default;
    virtual executor_type executor() = 0;
    virtual void readSome(boost::asio::mutable_buffer buffer, TransferHandler handler) = 0;
    virtual void writeSome(std::vector<boost::asio::const_buffer> buffers, TransferHandler handler) = 0;
    // Beast's websocket teardown of the stream for `role`.
    virtual void teardown(boost::beast::role_type role, DoneHandler handler) = 0;
    virtual void teardown(boost::beast::role_type role, boost::beast::error_code& ec) = 0;
    virtual boost::beast::tcp_stream& tcp() = 0;
    // The TLS state, or null for a plain stream.
    virtual const SSL* ssl() = 0;
    virtual void closeSocket() = 0;
    // Client side, TLS only: the TLS handshake with `host`'s certificate
    // checked against it (and sent as the server name unless it is an IP
    // address). A plain stream completes at once.
    virtual void clientHandshake(const std::string& host, DoneHandler handler) = 0;
  };

  explicit Transport(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

  executor_type get_executor() { return stream_->executor(); }
  Stream& stream() { return *stream_; }

  // Reads into the sequence's first non-empty buffer, as a TLS stream's
  // read_some does.
  template <class MutableBufferSequence, class ReadHandler>
  auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
    return boost::asio::async_initiate<ReadHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const MutableBufferSequence& b) {
          boost::asio::mutable_buffer first;
          for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
            const boost::asio::mutable_buffer piece(*it);
            if (piece.size() > 0) {
              first = piece;
              break;
            }
          }
          stream_->readSome(first, TransferHandler(std::move(h)));
        },
        handler, buffers);
  }

  template <class ConstBufferSequence, class WriteHandler>
  auto async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
    return boost::asio::async_initiate<WriteHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const ConstBufferSequence& b) {
          std::vector<boost::asio::const_buffer> pieces;
          for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
            pieces.emplace_back(*it);
          }
          stream_->writeSome(std::move(pieces), TransferHandler(std::move(h)));
        },
        handler, buffers);
  }

 private:
  std::unique_ptr<Stream> stream_;
};

// Beast's customisation points for closing and tearing down the stream.
inline void beast_close_socket(Transport& transport) { transport.stream().closeSocket(); }

inline void teardown(boost::beast::role_type role, Transport& transport, boost::beast::error_code& ec) {
  transport.stream().teardown(role, ec);
}

template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, Transport& transport, TeardownHandler&& handler) {
  boost::asio::async_initiate<TeardownHandler, void(boost::beast::error_code)>(
      [&transport, role](auto h) { transport.stream().teardown(role, DoneHandler(std::move(h))); }, handler);
}

// The transports over a plain and a TLS stream (each in its own unit).
Transport plainTransport(boost::beast::tcp_stream stream);
Transport tlsTransport(boost::beast::ssl_stream<boost::beast::tcp_stream> stream);

}  // namespace zorb::websocket::detail
