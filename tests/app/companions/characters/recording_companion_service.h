// The companion service's scripted answers on a loopback web server that
// also keeps every request body, for the games that call the service.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/credentials.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {
class AccountRegistry;
}

namespace zorb::companions::testing {

// Every route answers 401 to a call without a known session.
class RecordingCompanionService {
 public:
  // What an answer gives back: its status, body and content type.
  struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
  };

  RecordingCompanionService();
  ~RecordingCompanionService();
  // `answer` takes the request's JSON body and returns a reply with a
  // status and a body, and optionally a content type.
  template <class Answer>
  void serve(const std::string& path, Answer answer) {
    route(path, [answer](const nlohmann::json& body) -> Reply {
      auto reply = answer(body);
      Reply out;
      out.status = reply.status;
      out.body = reply.body;
      if constexpr (requires { reply.contentType; }) out.contentType = reply.contentType;
      return out;
    });
  }
  bool start() { return web.start(); }
  std::vector<std::string> allBodies();
  nlohmann::json lastBody();
  std::size_t count();
  std::string lastCookie();
  std::optional<session::Credentials> credentials() const;

  devbackend::DevWebServer web;
  std::unique_ptr<devbackend::AccountRegistry> accounts;
  std::string cookie;
  std::mutex mutex;
  std::vector<std::string> bodies, cookies;

 private:
  void route(const std::string& path, std::function<Reply(const nlohmann::json& body)> answer);
};

}  // namespace zorb::companions::testing
