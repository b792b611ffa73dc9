// WebSocketStream: the Beast websocket stream of the client and the server
// sides, over the upgrade gate and a plain or TLS transport, and its
// asynchronous operations as plain functions with type-erased handlers.
//
// Each operation is compiled once, in its own unit (web_socket_stream_*.cpp),
// where its Beast templates are instantiated; the connection code that calls
// it includes only the declarations below.
//
// Internal to platform/websocket; includes Boost. Used from the stream's I/O
// thread only.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/websocket/upgrade_gate.h"
#include "platform/websocket/web_socket_transport.h"

namespace zorb::websocket::detail {

using WebSocketStream = boost::beast::websocket::stream<UpgradeGate<Transport>>;

using CompletionCallback = std::function<void(boost::beast::error_code)>;
using TransferCallback = std::function<void(boost::beast::error_code, std::size_t)>;

// Client side: sends the upgrade request and reads the reply into `reply`.
void asyncHandshake(WebSocketStream& ws, boost::beast::websocket::response_type& reply, std::string_view host,
                    std::string_view target, CompletionCallback done);
// Server side: answers an upgrade request that was read already.
void asyncAccept(WebSocketStream& ws, const boost::beast::http::request<boost::beast::http::string_body>& request,
                 CompletionCallback done);

void asyncRead(WebSocketStream& ws, boost::beast::flat_buffer& buffer, TransferCallback done);
void asyncWrite(WebSocketStream& ws, boost::asio::const_buffer bytes, TransferCallback done);
void asyncPing(WebSocketStream& ws, const boost::beast::websocket::ping_data& payload, CompletionCallback done);
void asyncClose(WebSocketStream& ws, const boost::beast::websocket::close_reason& reason, CompletionCallback done);

}  // namespace zorb::websocket::detail
