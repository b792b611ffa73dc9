#include "platform/websocket/error_mapping.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>

namespace zorb::websocket::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = boost::beast::websocket;

bool isWebSocketError(const boost::system::error_code& ec) {
  return ec.category() == ws::make_error_code(ws::error::closed).category();
}

std::uint16_t closeCodeOf(const boost::system::error_code& ec) {
  if (ec == ws::error::message_too_big || ec == ws::error::buffer_overflow) return kCloseMessageTooBig;
  if (ec == ws::error::bad_frame_payload) return kCloseInvalidPayload;
  return kCloseProtocolError;
}

namespace {

WebSocketError connectionLost() {
  return WebSocketError::network(WebSocketError::NetworkKind::posix, ECONNRESET, "The network connection was lost.");
}

WebSocketError tlsError(const boost::system::error_code& ec, const SSL* ssl) {
  if (ssl != nullptr) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
      return WebSocketError::network(WebSocketError::NetworkKind::tls, static_cast<int>(verify),
                                     std::string("The certificate of the server is not trusted: ") +
                                         X509_verify_cert_error_string(verify));
    }
  }
  const int reason = ec.category() == asio::error::get_ssl_category() ? ERR_GET_REASON(static_cast<unsigned long>(ec.value()))
                                                                      : ec.value();
  return WebSocketError::network(WebSocketError::NetworkKind::tls, reason,
                                 "A TLS error occurred and a secure connection could not be made: " + ec.message());
}

}  // namespace

WebSocketError mapError(const boost::system::error_code& ec, const SSL* ssl, bool timedOut) {
  if (timedOut || ec == beast::error::timeout) {
    return WebSocketError::network(WebSocketError::NetworkKind::posix, ETIMEDOUT, "The request timed out.");
  }
  if (ec == asio::ssl::error::stream_truncated || ec == asio::error::eof || ec == asio::error::connection_reset ||
      ec == asio::error::broken_pipe || ec == asio::error::connection_aborted) {
    return connectionLost();
  }
  const auto& category = ec.category();
  if (category == asio::error::get_netdb_category() || category == asio::error::get_addrinfo_category()) {
    return WebSocketError::network(WebSocketError::NetworkKind::dns, ec.value(),
                                   "A server with the specified host name could not be found.");
  }
  if (category == asio::error::get_ssl_category() || category == asio::ssl::error::get_stream_category()) {
    return tlsError(ec, ssl);
  }
  if (isWebSocketError(ec)) {
    return WebSocketError::protocol(closeCodeOf(ec), "The websocket protocol was broken: " + ec.message());
  }
  if (category == boost::system::system_category() || category == boost::system::generic_category()) {
    return WebSocketError::network(WebSocketError::NetworkKind::posix, ec.value(), ec.message());
  }
  return WebSocketError::other(ec.message());
}

boost::beast::websocket::close_reason closeReason(std::uint16_t code, const std::string& reason) {
  boost::beast::websocket::close_reason r;
  r.code = code;
  r.reason = reason.substr(0, 123);
  return r;
}

}  // namespace zorb::websocket::detail
