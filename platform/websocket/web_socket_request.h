// WebSocketRequest: what a websocket client connects with: the "ws://" or
// "wss://" URL (its query items included), extra request headers for the
// upgrade request (cookies, authorisation) and the time allowed for the
// connection and the upgrade to complete.
//
// Plain value; copy freely across threads. Header values are secrets as far
// as logs go: nothing in the websocket layer logs them.
//
//   WebSocketRequest request{.url = "wss://voice.example/realtime?model=orda"};
//   request.headers.emplace_back("cookie", "sso=abc; sso-rw=abc");
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zorb::websocket {

struct WebSocketRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{60000};

  friend bool operator==(const WebSocketRequest&, const WebSocketRequest&) = default;
};

}  // namespace zorb::websocket
