// LumoraErrorToasts: what the user sees and what is recorded when the image
// feed fails: the toast for a websocket failure (too many requests, or an
// upgrade answer that could not be read; nothing for other failures) and the
// analytics and toast of a server error by its code.
//
// Pure functions; any thread.
//
//   if (auto toast = LumoraErrorToasts::forWebSocketError(error)) showErrorMessage.send(*toast);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/websocket/web_socket_error.h"

namespace zorb::imagegen {

// One analytics event: its name and properties (null where absent).
struct FeedAnalyticsEvent {
  std::string name;
  std::map<std::string, std::optional<std::string>> properties;
  friend bool operator==(const FeedAnalyticsEvent&, const FeedAnalyticsEvent&) = default;
};

class LumoraErrorToasts {
 public:
  static constexpr const char* kTooManyRequests = "Too many requests. Please wait a moment and try again.";
  static constexpr const char* kServiceUnavailable = "Service unavailable. Retry later.";
  static constexpr const char* kImageLimitReached = "Image limit reached.";

  // The toast of a websocket failure, if it gets one.
  static std::optional<LumoraToastMessage> forWebSocketError(const std::optional<websocket::WebSocketError>& error);

  struct ServerErrorOutcome {
    std::vector<FeedAnalyticsEvent> events;
    LumoraToastMessage toast;
  };
  // The events recorded and the toast shown for a server error.
  static ServerErrorOutcome forServerError(const std::string& code, const std::string& message,
                                           const std::optional<std::string>& jobId,
                                           const std::optional<std::string>& requestId);
};

}  // namespace zorb::imagegen
