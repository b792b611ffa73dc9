// The development web server: an HTTP/1.1 server on 127.0.0.1 (plain, or TLS
// with a given certificate) for the web app's addresses the client calls
// outside RPC. It serves the typeahead suggestions of "/suggestions" ("q" is
// the text typed; the reply holds three completions in the web-search
// suggestion format), any other path a caller adds, and websocket routes,
// whose handler answers each upgrade request with a refusal or a peer; it
// records the requests it answered, the newest `kKeptRequests` of them (no
// bodies), so a long run does not grow without bound.
//
// Threading: start and stop from one thread; handlers and websocket peers run
// on the server's thread, one at a time. Ownership: stopping (or destroying)
// closes the listener and every connection.
//
//   DevWebServer web;
//   if (!web.start()) fail();
//   fetch(web.baseURL() + "/suggestions?q=wea");
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/websocket/web_socket_peer.h"

namespace zorb::devbackend {

class DevWebServer {
 public:
  static constexpr std::size_t kKeptRequests = 500;

  struct Request {
    std::string method;
    std::string path;
    // Decoded; an item without "=" has no value.
    std::vector<std::pair<std::string, std::optional<std::string>>> query;
    std::string rawQuery;
    std::map<std::string, std::string> headers;  // lower-case names
    // The request's body as received (not kept in `requests()`).
    std::string body;
  };
  struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using Handler = std::function<Response(const Request&)>;

  // The answer to a websocket upgrade request: a refusal (sent as an HTTP
  // reply, the connection then closed), or the handlers of the accepted
  // peer, made once the peer exists.
  struct WebSocketAnswer {
    std::optional<Response> refusal;
    std::function<websocket::WebSocketPeer::Handlers(std::shared_ptr<websocket::WebSocketPeer>)> accept;
    // Added to the 101 reply.
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using WebSocketHandler = std::function<WebSocketAnswer(const Request&)>;

  struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
  };

  DevWebServer();
  ~DevWebServer();

  // Replaces the handler of `path` (before or after start). A path ending
  // in "/" also answers every path below it that has no route of its own
  // (the longest such prefix wins).
  void route(std::string path, Handler handler);

  // Upgrade requests to `path` (exactly) go to `handler`; other requests
  // there get 426.
  void routeWebSocket(std::string path, WebSocketHandler handler);

  // Runs `hook` when the server stops, before its connections go (once).
  void onStop(std::function<void()> hook);

  // Listens on `port` (0 picks a free one), with TLS when an identity is
  // given; false when it cannot bind or the identity does not load.
  bool start(int port = 0, std::optional<TlsIdentity> tls = std::nullopt);
  void stop();

  int port() const;
  // "http://127.0.0.1:<port>" ("https://" with TLS).
  std::string baseURL() const;
  // "ws://127.0.0.1:<port>" + path ("wss://" with TLS).
  std::string webSocketURL(const std::string& path) const;
  // The requests answered so far, oldest first: the newest kKeptRequests.
  std::vector<Request> requests() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::devbackend
