// WebSocketError: why a websocket connection failed or ended abnormally, in
// the four kinds its users tell apart:
//   - protocol: the websocket protocol was broken (by the peer, or a frame
//     was too large or not UTF-8); `closeCode` is the close code sent or
//     received (1002, 1007, 1009, ...);
//   - network: the transport failed; `networkKind` says whether `code` is a
//     POSIX errno value, a name-resolution (DNS) code or a TLS code (the
//     certificate verification result when verification failed, else the
//     TLS library's reason code);
//   - upgrade: the HTTP upgrade was refused (`httpStatus` and `headers` of
//     the reply) or its reply was not valid HTTP (no status);
//   - other: anything else (a URL that does not parse, an unsupported scheme).
//
// `message` is a readable description; it never holds header values.
// Plain value; copy freely across threads.
//
//   if (error.kind == WebSocketError::Kind::upgrade && error.httpStatus == 429) backOff();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::websocket {

inline constexpr const char* kWebSocketErrorDomain = "websocket";

// Close codes the client uses or reports.
enum CloseCode : std::uint16_t {
  kCloseNormal = 1000,
  kCloseGoingAway = 1001,
  kCloseProtocolError = 1002,
  kCloseNoStatus = 1005,
  kCloseAbnormal = 1006,
  kCloseInvalidPayload = 1007,
  kClosePolicyViolation = 1008,
  kCloseMessageTooBig = 1009,
};

struct WebSocketError {
  enum class Kind : std::uint8_t { protocol, network, upgrade, other };
  enum class NetworkKind : std::uint8_t { posix, dns, tls };

  Kind kind = Kind::other;
  std::string message;
  std::uint16_t closeCode = 0;                   // protocol
  NetworkKind networkKind = NetworkKind::posix;  // network
  int code = 0;                                  // network
  std::optional<int> httpStatus;                 // upgrade; none: the reply was not HTTP
  std::vector<std::pair<std::string, std::string>> headers;  // upgrade, as received

  static WebSocketError protocol(std::uint16_t closeCode, std::string message);
  static WebSocketError network(NetworkKind kind, int code, std::string message);
  static WebSocketError upgradeRefused(int status, std::vector<std::pair<std::string, std::string>> headers);
  static WebSocketError invalidUpgradeReply(std::string message);
  static WebSocketError other(std::string message);

  // The readable description ("WebSocket closed with 1009: message too big").
  const std::string& localizedDescription() const { return message; }
  // The numeric code by kind: the close code, the network code, the HTTP
  // status (0 for an invalid reply), or 0.
  int numericCode() const;
  // As a plain error value: domain "websocket", numericCode(), the message.
  Error toError() const;

  friend bool operator==(const WebSocketError&, const WebSocketError&) = default;
};

}  // namespace zorb::websocket
