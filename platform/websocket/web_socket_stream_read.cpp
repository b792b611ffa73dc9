// Reading messages: Beast's frame reader, with its answers to control frames.
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket::detail {

void asyncRead(WebSocketStream& ws, boost::beast::flat_buffer& buffer, TransferCallback done) {
  ws.async_read(buffer, std::move(done));
}

}  // namespace zorb::websocket::detail
