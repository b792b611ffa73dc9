// Writing messages and pings.
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket::detail {

void asyncWrite(WebSocketStream& ws, boost::asio::const_buffer bytes, TransferCallback done) {
  ws.async_write(bytes, std::move(done));
}

void asyncPing(WebSocketStream& ws, const boost::beast::websocket::ping_data& payload, CompletionCallback done) {
  ws.async_ping(payload, std::move(done));
}

}  // namespace zorb::websocket::detail
