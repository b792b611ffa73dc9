// NotificationPayload: the app's typed view of an opened push notification's
// user info: the alert's title, subtitle and the link inside its body. Values
// of the wrong type leave their field empty; only a missing or malformed
// "aps" yields no payload.
//
// Plain values, read-only after construction.
//
//   auto payload = NotificationPayload::fromUserInfo(userInfo);
//   if (payload && payload->link()) openDeepLink(*payload->link());
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct NotificationPayload {
  struct Aps {
    struct Alert {
      struct Body {
        std::optional<std::string> url;
      };
      std::optional<std::string> title;
      std::optional<std::string> subtitle;
      std::optional<Body> body;
    };
    std::optional<Alert> alert;
  };

  Aps aps;

  static std::optional<NotificationPayload> fromUserInfo(const foundation::Json& userInfo);

  // The body's link text, when the alert carries one.
  std::optional<std::string> link() const {
    if (aps.alert && aps.alert->body) return aps.alert->body->url;
    return std::nullopt;
  }
};

}  // namespace zorb::models
