#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "platform/websocket/web_socket_transport.h"

namespace zorb::websocket::detail {

namespace {

class PlainStream final : public Transport::Stream {
 public:
  explicit PlainStream(boost::beast::tcp_stream stream) : stream_(std::move(stream)) {}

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
  boost::beast::tcp_stream& tcp() override { return stream_; }
  const SSL* ssl() override { return nullptr; }
  void clientHandshake(const std::string&, DoneHandler handler) override { handler(boost::beast::error_code{}); }
  void closeSocket() override {
    using boost::beast::close_socket;
    close_socket(stream_);
  }

 private:
  boost::beast::tcp_stream stream_;
};

}  // namespace

Transport plainTransport(boost::beast::tcp_stream stream) {
  return Transport(std::make_unique<PlainStream>(std::move(stream)));
}

}  // namespace zorb::websocket::detail
