#include "platform/websocket/web_socket_error.h"

namespace zorb::websocket {

WebSocketError WebSocketError::protocol(std::uint16_t closeCode, std::string message) {
  WebSocketError e;
  e.kind = Kind::protocol;
  e.closeCode = closeCode;
  e.message = std::move(message);
  return e;
}

WebSocketError WebSocketError::network(NetworkKind kind, int code, std::string message) {
  WebSocketError e;
  e.kind = Kind::network;
  e.networkKind = kind;
  e.code = code;
  e.message = std::move(message);
  return e;
}

WebSocketError WebSocketError::upgradeRefused(int status, std::vector<std::pair<std::string, std::string>> headers) {
  WebSocketError e;
  e.kind = Kind::upgrade;
  e.httpStatus = status;
  e.headers = std::move(headers);
  e.message = "The server refused the websocket upgrade with HTTP status " + std::to_string(status);
  return e;
}

WebSocketError WebSocketError::invalidUpgradeReply(std::string message) {
  WebSocketError e;
  e.kind = Kind::upgrade;
  e.message = "Invalid reply to the websocket upgrade: " + message;
  return e;
}

WebSocketError WebSocketError::other(std::string message) {
  WebSocketError e;
  e.kind = Kind::other;
  e.message = std::move(message);
  return e;
}

int WebSocketError::numericCode() const {
  switch (kind) {
    case Kind::protocol: return closeCode;
    case Kind::network: return code;
    case Kind::upgrade: return httpStatus.value_or(0);
    case Kind::other: return 0;
  }
  return 0;
}

Error WebSocketError::toError() const { return Error(kWebSocketErrorDomain, message, numericCode()); }

}  // namespace zorb::websocket
