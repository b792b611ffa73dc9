// The client's upgrade: Beast's HTTP request writer and reply reader.
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket::detail {

void asyncHandshake(WebSocketStream& ws, boost::beast::websocket::response_type& reply, std::string_view host,
                    std::string_view target, CompletionCallback done) {
  ws.async_handshake(reply, host, target, std::move(done));
}

}  // namespace zorb::websocket::detail
