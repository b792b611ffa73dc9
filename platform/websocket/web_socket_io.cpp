#include "platform/websocket/web_socket_io.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <pthread.h>

#include <thread>

namespace zorb::websocket::detail {

namespace {

struct IoThread {
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::thread thread{[this] {
    pthread_setname_np(pthread_self(), "websocket-io");
    io.run();
  }};
};

}  // namespace

boost::asio::io_context& webSocketIoContext() {
  // Never destroyed: connections may still be closing while the process
  // exits, and their TLS state must not outlive the TLS library's own clean-up.
  static IoThread* const thread = [] {
    auto* t = new IoThread;
    t->thread.detach();
    return t;
  }();
  return thread->io;
}

}  // namespace zorb::websocket::detail
