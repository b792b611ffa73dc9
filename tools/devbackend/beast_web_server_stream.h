// BeastWebServerStream: a WebServerStream over a Beast stream, what the
// plain (web_server_stream.cpp) and the TLS (web_server_tls_stream.cpp)
// connections do alike.
#pragma once

#include <boost/asio/bind_executor.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/websocket/web_socket_server.h"
#include "tools/devbackend/web_server_stream.h"

namespace zorb::devbackend {

// What both kinds of connection do alike on their Beast stream: its
// executor, its reads and writes, and the hand-over to the websocket peer.
template <class Stream>
class BeastWebServerStream : public WebServerStream {
 public:
  executor_type get_executor() override { return stream_.get_executor(); }

  std::shared_ptr<websocket::WebSocketPeer> upgrade(websocket::UpgradeRequest request,
                                                    std::vector<std::pair<std::string, std::string>> responseHeaders,
                                                    std::string alreadyRead) override {
    websocket::WebSocketPeerOptions options;
    options.responseHeaders = std::move(responseHeaders);
    options.alreadyRead = std::move(alreadyRead);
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

}  // namespace zorb::devbackend
