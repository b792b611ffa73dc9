// How the websocket layer turns Boost.Asio, Beast and OpenSSL error codes into
// WebSocketError kinds (network: POSIX, DNS, TLS; protocol with the close
// code; other). Internal to platform/websocket; includes Boost.
#pragma once

#include <boost/system/error_code.hpp>

#include <openssl/types.h>

#include "platform/websocket/web_socket_error.h"

namespace zorb::websocket::detail {

// `ssl` is the connection's TLS state when it has one (for the certificate
// verification result); `timedOut` marks an error caused by the connection's
// deadline.
WebSocketError mapError(const boost::system::error_code& ec, const SSL* ssl = nullptr, bool timedOut = false);

// The close code a protocol error of Beast's websocket layer is closed with.
std::uint16_t closeCodeOf(const boost::system::error_code& ec);

bool isWebSocketError(const boost::system::error_code& ec);

}  // namespace zorb::websocket::detail
