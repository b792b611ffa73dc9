// ZorbAPIClient: the client of the companion dialogue service (chat
// completions with tools). `sendRequest` posts one request and returns at
// once; each reply becomes events on `eventsStream()`, which every listener
// reads in full: a tool call (the first one only), the reply's text when the
// caller asked for it, or one failure.
//
// Requests carry the session cookie of signed-in credentials ("sso" and
// "sso-rw"), nothing for anonymous ones, and, with no credentials yet, go
// out without a cookie after the log line "No credentials". An endpoint that
// is a path is resolved against the service's base URL; one that forms no
// http(s) URL is never sent (a network failure is reported instead).
// Replies larger than `maxReplyBytes` end the transfer as a network failure.
//
// Threading: `sendRequest` may be called from any thread; events are
// produced on the HTTP session's thread. Replies that arrive after the
// client is gone are dropped. Owned by one game.
//   ZorbAPIClient client({.baseURL = "http://127.0.0.1:8080", .credentials = ...});
//   auto events = client.eventsStream();
//   client.sendRequest(request, "/http/avatars/chat/completions?dialog=avatar_view_actions", false);
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "app/companions/animation/event_broadcast.h"
#include "app/companions/characters/zorb_api_types.h"
#include "app/session/credentials.h"
#include "platform/http/url_session.h"

namespace zorb::companions {

class ZorbAPIClient {
 public:
  struct Settings {
    // Scheme and host that path-only endpoints are resolved against.
    std::string baseURL;
    // The session model's credentials, read once per request.
    std::function<std::optional<session::Credentials>()> credentials;
    // Error-level app log lines ("No credentials"); standard error when empty.
    std::function<void(std::string_view)> logError;
    // Diagnostic lines of failed replies; standard error when empty.
    std::function<void(std::string_view)> print;
    std::size_t maxReplyBytes = 1 << 20;
  };

  explicit ZorbAPIClient(Settings settings);
  ~ZorbAPIClient();
  ZorbAPIClient(const ZorbAPIClient&) = delete;
  ZorbAPIClient& operator=(const ZorbAPIClient&) = delete;

  runtime::AsyncStream<ZorbEvents> eventsStream() { return events_->subscribe(); }

  // Starts one request; its outcome arrives as events. `expectsJSON`: the
  // reply's text is a (possibly fenced) JSON document.
  void sendRequest(const ZorbRequest& request, const std::string& endpoint, bool expectsJSON);

  // The URL an endpoint names, or none when it forms no http(s) URL.
  static std::optional<std::string> resolveEndpoint(std::string_view endpoint, std::string_view baseURL);
  // A JSON POST to the companion service: 60 s time-out, the reply capped
  // at `maxReplyBytes`, and the session cookie when the credentials are a
  // signed-in user's.
  static http::HttpRequest servicePost(std::string url, std::string body, std::size_t maxReplyBytes,
                                       const std::optional<session::Credentials>& credentials);

 private:
  Settings settings_;
  std::shared_ptr<EventBroadcast<ZorbEvents>> events_;
  std::unique_ptr<http::UrlSession> session_;
  std::shared_ptr<std::atomic<bool>> alive_;
  // Transfers in flight end with the client.
  std::mutex transfersMutex_;
  std::vector<runtime::Cancellable> transfers_;
};

}  // namespace zorb::companions
