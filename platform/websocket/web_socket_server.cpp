#include "platform/websocket/web_socket_server.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include <atomic>
#include <deque>
#include <optional>

#include "platform/websocket/error_mapping.h"
#include "platform/websocket/web_socket_error.h"
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bws = boost::beast::websocket;

using detail::closeReason;

namespace {

// The peer over a plain or a TLS transport; the websocket operations it
// starts are compiled elsewhere (web_socket_stream.h).
class StreamPeer final : public WebSocketPeer, public std::enable_shared_from_this<StreamPeer> {
 public:
  StreamPeer(detail::Transport transport, UpgradeRequest request, WebSocketPeerOptions options)
      : ws_(std::move(transport)), request_(std::move(request)), options_(std::move(options)) {
    // The request was read already: no upgrade reply to wait for, and what
    // came after it is the start of the client's frames.
    ws_.next_layer().passThrough(std::move(options_.alreadyRead));
  }

  void start(Handlers handlers) override {
    handlers_ = std::move(handlers);
    bws::stream_base::timeout timeouts = bws::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = bws::stream_base::none();
    ws_.set_option(timeouts);
    ws_.read_message_max(options_.maxMessageSize);
    ws_.auto_fragment(false);
    ws_.set_option(bws::stream_base::decorator([headers = options_.responseHeaders](bws::response_type& res) {
      for (const auto& [name, value] : headers) res.insert(name, value);
    }));
    ws_.control_callback([this](bws::frame_type kind, beast::string_view payload) {
      if (kind == bws::frame_type::pong && handlers_.onPong) handlers_.onPong(std::string(payload));
    });
    auto self = this->shared_from_this();
    detail::asyncAccept(ws_, request_, [self](beast::error_code ec) {
      if (ec) return self->end(kCloseAbnormal, {});
      self->open_ = true;
      self->read();
      self->drain();
    });
  }

  void sendText(std::string text) override { post([text = std::move(text)](StreamPeer& p) mutable { p.enqueue(Item::text, std::move(text)); }); }
  void sendBinary(std::string bytes) override {
    post([bytes = std::move(bytes)](StreamPeer& p) mutable { p.enqueue(Item::binary, std::move(bytes)); });
  }
  void ping(std::string payload) override {
    post([payload = std::move(payload)](StreamPeer& p) mutable { p.enqueue(Item::ping, std::move(payload)); });
  }
  void close(std::uint16_t code, std::string reason) override {
    post([code, reason = std::move(reason)](StreamPeer& p) mutable {
      if (p.ended_.load() || p.closing_ || p.pendingClose_) return;
      // The close follows what was sent before it: it waits for the upgrade
      // and for the queued messages to be written.
      p.pendingClose_.emplace(code, std::move(reason));
      p.drain();
    });
  }
  void drop() override {
    post([](StreamPeer& p) {
      beast::error_code ignored;
      auto& socket = p.ws_.next_layer().next_layer().stream().tcp().socket();
      socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
      p.end(kCloseAbnormal, {});
    });
  }
  bool isOpen() const override { return !ended_.load(); }

 private:
  enum class Item { text, binary, ping };

  template <class F>
  void post(F fn) {
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), fn = std::move(fn)]() mutable { fn(*self); });
  }

  void beginClose(std::uint16_t code, std::string reason) {
    closing_ = true;
    auto self = this->shared_from_this();
    detail::asyncClose(ws_, closeReason(code, reason), [self](beast::error_code ec) {
      if (ec) return self->end(kCloseAbnormal, {});
      self->endWithReason();
    });
  }

  void enqueue(Item kind, std::string payload) {
    if (ended_.load() || closing_ || pendingClose_) return;
    queue_.emplace_back(kind, std::move(payload));
    drain();
  }

  void drain() {
    if (!open_ || writing_ || closing_ || ended_.load()) return;
    if (queue_.empty()) {
      if (pendingClose_) {
        auto [code, reason] = std::move(*pendingClose_);
        pendingClose_.reset();
        beginClose(code, std::move(reason));
      }
      return;
    }
    writing_ = true;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    auto self = this->shared_from_this();
    auto done = [self](beast::error_code ec) {
      self->writing_ = false;
      if (ec) return;  // the read side reports the end
      self->drain();
    };
    if (current_.first == Item::ping) {
      detail::asyncPing(ws_, bws::ping_data(current_.second.substr(0, 125)), done);
      return;
    }
    ws_.text(current_.first == Item::text);
    detail::asyncWrite(ws_, asio::buffer(current_.second),
                       [done](beast::error_code ec, std::size_t) mutable { done(ec); });
  }

  void read() {
    auto self = this->shared_from_this();
    detail::asyncRead(ws_, buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) {
        if (ec == bws::error::closed) return self->endWithReason();
        if (self->closing_ && ec == asio::error::operation_aborted) return;
        return self->end(ec.category() == bws::make_error_code(bws::error::closed).category() ? kCloseProtocolError
                                                                                             : kCloseAbnormal,
                         {});
      }
      std::string bytes = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->ws_.got_text()) {
        if (self->handlers_.onText) self->handlers_.onText(std::move(bytes));
      } else if (self->handlers_.onBinary) {
        self->handlers_.onBinary(std::move(bytes));
      }
      self->read();
    });
  }

  void endWithReason() {
    const bws::close_reason& reason = ws_.reason();
    end(reason.code == bws::close_code::none ? static_cast<std::uint16_t>(kCloseNoStatus) : static_cast<std::uint16_t>(reason.code), std::string(reason.reason.c_str()));
  }

  void end(std::uint16_t code, std::string reason) {
    if (ended_.exchange(true)) return;
    queue_.clear();
    if (handlers_.onClosed) handlers_.onClosed(code, std::move(reason));
  }

  detail::WebSocketStream ws_;
  UpgradeRequest request_;
  WebSocketPeerOptions options_;
  Handlers handlers_;
  beast::flat_buffer buffer_;
  std::deque<std::pair<Item, std::string>> queue_;
  std::pair<Item, std::string> current_{Item::text, {}};
  std::optional<std::pair<std::uint16_t, std::string>> pendingClose_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  std::atomic<bool> ended_{false};
};

}  // namespace

std::shared_ptr<WebSocketPeer> acceptWebSocket(beast::tcp_stream stream, UpgradeRequest request,
                                               WebSocketPeerOptions options) {
  beast::get_lowest_layer(stream).expires_never();
  return std::make_shared<StreamPeer>(detail::plainTransport(std::move(stream)), std::move(request), std::move(options));
}

std::shared_ptr<WebSocketPeer> acceptWebSocket(beast::ssl_stream<beast::tcp_stream> stream, UpgradeRequest request,
                                               WebSocketPeerOptions options) {
  beast::get_lowest_layer(stream).expires_never();
  return std::make_shared<StreamPeer>(detail::tlsTransport(std::move(stream)), std::move(request), std::move(options));
}

}  // namespace zorb::websocket
