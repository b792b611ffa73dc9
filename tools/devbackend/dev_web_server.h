// The development web server: a plain HTTP/1.1 server on 127.0.0.1 for the
// web app's addresses the client calls outside RPC. It serves the typeahead
// suggestions of "/suggestions" ("q" is the text typed; the reply holds three
// completions in the web-search suggestion format), and any other path a
// caller adds; it records every request it answered.
//
// Threading: start and stop from one thread; handlers run on the server's
// thread, one request at a time. Ownership: stopping (or destroying) closes
// the listener and every connection.
//
//   DevWebServer web;
//   if (!web.start()) fail();
//   fetch(web.baseURL() + "/suggestions?q=wea");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorb::devbackend {

class DevWebServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    // Decoded; an item without "=" has no value.
    std::vector<std::pair<std::string, std::optional<std::string>>> query;
    std::string rawQuery;
    std::map<std::string, std::string> headers;  // lower-case names
  };
  struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
  };
  using Handler = std::function<Response(const Request&)>;

  DevWebServer();
  ~DevWebServer();

  // Replaces the handler of `path` (before or after start). A path ending
  // in "/" also answers every path below it that has no route of its own
  // (the longest such prefix wins).
  void route(std::string path, Handler handler);

  // Listens on `port` (0 picks a free one); false when it cannot bind.
  bool start(int port = 0);
  void stop();

  int port() const;
  // "http://127.0.0.1:<port>".
  std::string baseURL() const;
  std::vector<Request> requests() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::devbackend
