// The server side's upgrade: turns an HTTP upgrade request that a server has
// read (with Beast) on a plain or TLS stream into a WebSocketPeer.
//
// For servers only (the development backend): this header includes Boost.Beast;
// app code uses web_socket.h and web_socket_peer.h instead.
//
// Threading: call on the stream's I/O thread; the peer runs there.
//
//   auto peer = acceptWebSocket(std::move(stream), std::move(request), {});
//   peer->start(handlers);
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/websocket/web_socket_peer.h"

namespace zorb::websocket {

struct WebSocketPeerOptions {
  std::size_t maxMessageSize = 16 * 1024 * 1024;
  // Added to the 101 reply.
  std::vector<std::pair<std::string, std::string>> responseHeaders;
  // The bytes the server read from the connection after the upgrade request
  // (frames a client sent along with it): the peer reads them before any
  // that arrive later, so no message is lost.
  std::string alreadyRead;
};

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

std::shared_ptr<WebSocketPeer> acceptWebSocket(boost::beast::tcp_stream stream, UpgradeRequest request,
                                               WebSocketPeerOptions options = {});
std::shared_ptr<WebSocketPeer> acceptWebSocket(boost::beast::ssl_stream<boost::beast::tcp_stream> stream,
                                               UpgradeRequest request, WebSocketPeerOptions options = {});

}  // namespace zorb::websocket
