// The websocket layer's own I/O thread: every client connection's reads,
// writes, timers and TLS work run on one process-wide thread, one handler at
// a time, so connection state needs no locks. It starts on first use and
// runs until the process ends (a connection that is still closing when its
// client goes finishes there).
//
// Internal to platform/websocket.
#pragma once

namespace boost::asio {
class io_context;
}

namespace zorb::websocket::detail {

boost::asio::io_context& webSocketIoContext();

}  // namespace zorb::websocket::detail
