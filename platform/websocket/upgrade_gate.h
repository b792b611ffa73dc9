// UpgradeGate<Next>: a stream layer between Beast's websocket client and the
// transport that reads the server's reply to the upgrade request with
// UpgradeReplyParser before Beast sees it.
//
// Until the reply's head is complete, reads collect bytes from the transport
// and feed the parser. A 101 reply is then handed to Beast byte for byte (it
// validates the handshake itself) and the gate steps aside. A refusal or a
// reply that is not HTTP ends Beast's read with `upgrade_declined`, and
// `reply()` tells what the server said. Writes pass straight through.
//
// Internal to platform/websocket; includes Boost. Used from the websocket I/O
// thread only.
#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <array>
#include <string>
#include <utility>

#include "platform/websocket/upgrade_reply_parser.h"

namespace zorb::websocket::detail {

template <class Next>
class UpgradeGate {
 public:
  using executor_type = typename Next::executor_type;
  using next_layer_type = Next;

  template <class... Args>
  explicit UpgradeGate(Args&&... args) : next_(std::forward<Args>(args)...) {}

  Next& next_layer() { return next_; }
  const Next& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }

  const UpgradeReplyParser& reply() const { return reply_; }
  // Steps aside from the start: for a server's stream, which has read the
  // upgrade request itself and expects no reply. `alreadyRead`, what the
  // server read from the connection past the request, is read first.
  void passThrough(std::string alreadyRead = {}) {
    passed_ = true;
    pending_ = std::move(alreadyRead);
  }
  // The transport ended before any reply arrived.
  bool closedWithoutReply() const { return closedWithoutReply_; }

  template <class ConstBufferSequence, class WriteHandler>
  auto async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
    return next_.async_write_some(buffers, std::forward<WriteHandler>(handler));
  }

  // Clang reports the capture of `this` as unused where Beast only asks,
  // in an unevaluated context, whether the stream can be read.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-lambda-capture"
#endif
  template <class MutableBufferSequence, class ReadHandler>
  auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
    return boost::asio::async_initiate<ReadHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const MutableBufferSequence& b) { initiateRead(std::move(h), b); }, handler, buffers);
  }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

 private:
  template <class Handler, class Buffers>
  void complete(Handler handler, boost::beast::error_code ec, std::size_t n) {
    boost::asio::post(next_.get_executor(), boost::beast::bind_handler(std::move(handler), ec, n));
  }

  template <class Handler, class Buffers>
  void initiateRead(Handler handler, const Buffers& buffers) {
    if (!pending_.empty()) {
      const std::size_t n = boost::asio::buffer_copy(buffers, boost::asio::buffer(pending_));
      pending_.erase(0, n);
      complete<Handler, Buffers>(std::move(handler), {}, n);
      return;
    }
    if (passed_) {
      next_.async_read_some(buffers, std::move(handler));
      return;
    }
    if (reply_.state() != UpgradeReplyParser::State::incomplete) {
      complete<Handler, Buffers>(std::move(handler), boost::beast::websocket::error::upgrade_declined, 0);
      return;
    }
    next_.async_read_some(boost::asio::buffer(scratch_),
                          [this, handler = std::move(handler), buffers](boost::beast::error_code ec,
                                                                        std::size_t n) mutable {
                            onRead(std::move(handler), buffers, ec, n);
                          });
  }

  template <class Handler, class Buffers>
  void onRead(Handler handler, const Buffers& buffers, boost::beast::error_code ec, std::size_t n) {
    if (ec) {
      if (reply_.received().empty()) {
        closedWithoutReply_ = true;
        handler(ec, 0);
        return;
      }
      reply_.finish();
      handler(boost::beast::websocket::error::upgrade_declined, 0);
      return;
    }
    switch (reply_.feed({scratch_.data(), n})) {
      case UpgradeReplyParser::State::incomplete:
        initiateRead(std::move(handler), buffers);
        return;
      case UpgradeReplyParser::State::invalid:
        handler(boost::beast::websocket::error::upgrade_declined, 0);
        return;
      case UpgradeReplyParser::State::complete:
        if (reply_.status() != 101) {
          handler(boost::beast::websocket::error::upgrade_declined, 0);
          return;
        }
        // Beast reads the reply again from its first byte.
        passed_ = true;
        pending_ = reply_.received();
        const std::size_t copied = boost::asio::buffer_copy(buffers, boost::asio::buffer(pending_));
        pending_.erase(0, copied);
        handler(boost::beast::error_code{}, copied);
        return;
    }
  }

  Next next_;
  UpgradeReplyParser reply_;
  std::array<char, 4096> scratch_{};
  std::string pending_;
  bool passed_ = false;
  bool closedWithoutReply_ = false;
};

// Closing the websocket tears down the transport below the gate.
template <class Next>
void teardown(boost::beast::role_type role, UpgradeGate<Next>& gate, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, gate.next_layer(), ec);
}

template <class Next, class TeardownHandler>
void async_teardown(boost::beast::role_type role, UpgradeGate<Next>& gate, TeardownHandler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, gate.next_layer(), std::forward<TeardownHandler>(handler));
}

}  // namespace zorb::websocket::detail
