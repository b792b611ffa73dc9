// How the websocket layer turns Boost.Asio, Beast and OpenSSL error codes into
// WebSocketError kinds (network: POSIX, DNS, TLS; protocol with the close
// code; other). Internal to platform/websocket; includes Boost.
#pragma once

#include <boost/system/error_code.hpp>

#include <openssl/types.h>

#include <string>

#include "platform/websocket/web_socket_error.h"

namespace boost::beast::websocket {
struct close_reason;
}

namespace zorb::websocket::detail {

// The close frame's code and reason, the reason cut to the 123 bytes a close
// frame can carry.
boost::beast::websocket::close_reason closeReason(std::uint16_t code, const std::string& reason);

// `ssl` is the connection's TLS state when it has one (for the certificate
// verification result); `timedOut` marks an error caused by the connection's
// deadline.
WebSocketError mapError(const boost::system::error_code& ec, const SSL* ssl = nullptr, bool timedOut = false);

// The close code a protocol error of Beast's websocket layer is closed with.
std::uint16_t closeCodeOf(const boost::system::error_code& ec);

bool isWebSocketError(const boost::system::error_code& ec);

}  // namespace zorb::websocket::detail
