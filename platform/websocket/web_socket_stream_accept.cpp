// The server's answer to an upgrade request: Beast's HTTP reply writer.
#include "platform/websocket/web_socket_stream.h"

namespace zorb::websocket::detail {

void asyncAccept(WebSocketStream& ws, const boost::beast::http::request<boost::beast::http::string_body>& request,
                 CompletionCallback done) {
  ws.async_accept(request, std::move(done));
}

}  // namespace zorb::websocket::detail
