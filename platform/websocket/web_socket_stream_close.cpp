// The closing handshake and the teardown of the transport.
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket::detail {

void asyncClose(WebSocketStream& ws, const boost::beast::websocket::close_reason& reason, CompletionCallback done) {
  ws.async_close(reason, std::move(done));
}

}  // namespace zorb::websocket::detail
