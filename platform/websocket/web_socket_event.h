// WebSocketEvent: what a websocket client reports, one value per event.
//
//   connected     the upgrade succeeded; the reply's headers
//   disconnected  the close handshake finished (either side began it); the
//                 close code (1005 when the close frame carried none) and reason
//   text, binary  one whole message (fragments already joined)
//   ping, pong    a control frame arrived (pings are answered by the client)
//   failed        the connection attempt failed or an open connection broke;
//                 no error only when the cause is unknown
//   cancelled     `close` was called before the connection opened
//
// After `disconnected`, `failed` or `cancelled` nothing more arrives until
// the socket connects again. Plain value.
//
//   std::visit(overloaded{[](const WebSocketEvent::Text& t) { use(t.text); }, ...}, event.value);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/websocket/web_socket_error.h"

namespace zorb::websocket {

struct WebSocketEvent {
  struct Connected {
    std::vector<std::pair<std::string, std::string>> headers;
    friend bool operator==(const Connected&, const Connected&) = default;
  };
  struct Disconnected {
    std::string reason;
    std::uint16_t code = kCloseNormal;
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Binary {
    std::string bytes;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  struct Ping {
    std::string payload;
    friend bool operator==(const Ping&, const Ping&) = default;
  };
  struct Pong {
    std::string payload;
    friend bool operator==(const Pong&, const Pong&) = default;
  };
  struct Failed {
    std::optional<WebSocketError> error;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };

  using Value = std::variant<Connected, Disconnected, Text, Binary, Ping, Pong, Failed, Cancelled>;
  Value value;

  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  friend bool operator==(const WebSocketEvent&, const WebSocketEvent&) = default;
};

}  // namespace zorb::websocket
