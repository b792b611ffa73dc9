#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <openssl/ssl.h>

#include "platform/websocket/web_socket_transport.h"

namespace zorb::websocket::detail {

namespace {

using TlsLayers = boost::beast::ssl_stream<boost::beast::tcp_stream>;

class TlsStream final : public Transport::Stream {
 public:
  explicit TlsStream(TlsLayers stream) : stream_(std::move(stream)) {}

  Transport::executor_type executor() override { return stream_.get_executor(); }
  void readSome(boost::asio::mutable_buffer buffer, TransferHandler handler) override {
    stream_.async_read_some(buffer, std::move(handler));
  }
  void writeSome(std::vector<boost::asio::const_buffer> buffers, TransferHandler handler) override {
    stream_.async_write_some(std::move(buffers), std::move(handler));
  }
  void teardown(boost::beast::role_type role, DoneHandler handler) override {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream_, std::move(handler));
  }
  void teardown(boost::beast::role_type role, boost::beast::error_code& ec) override {
    using boost::beast::websocket::teardown;
    teardown(role, stream_, ec);
  }
  boost::beast::tcp_stream& tcp() override { return boost::beast::get_lowest_layer(stream_); }
  const SSL* ssl() override { return stream_.native_handle(); }
  void clientHandshake(const std::string& host, DoneHandler handler) override {
    boost::beast::error_code parseError;
    boost::asio::ip::make_address(host, parseError);
    if (parseError) SSL_set_tlsext_host_name(stream_.native_handle(), host.c_str());
    stream_.set_verify_mode(boost::asio::ssl::verify_peer);
    stream_.set_verify_callback(boost::asio::ssl::host_name_verification(host));
    stream_.async_handshake(boost::asio::ssl::stream_base::client, std::move(handler));
  }
  void closeSocket() override {
    using boost::beast::close_socket;
    close_socket(boost::beast::get_lowest_layer(stream_));
  }

 private:
  TlsLayers stream_;
};

}  // namespace

Transport tlsTransport(boost::beast::ssl_stream<boost::beast::tcp_stream> stream) {
  return Transport(std::make_unique<TlsStream>(std::move(stream)));
}

}  // namespace zorb::websocket::detail
