// RateLimitView: the notice in place of a reply refused because the user's
// message limit was reached. It reads the session when it is built: a
// signed-in user is asked to wait ("Please try again in an hour."), an
// anonymous one or one without credentials to sign in. Informational only:
// no buttons, no state, no timers.
//
// Declarative node; main loop. Reads ReplyServices::isSignedIn (none:
// signed out).
//
//   Node notice = RateLimitView(reply);
#pragma once

#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node RateLimitView(const models::Message& message);

inline constexpr const char* kMessageLimitReached = "Message limit reached";
inline constexpr const char* kTryAgainInAnHour = "Please try again in an hour.";
inline constexpr const char* kSignInToContinue = "Please sign in to continue messaging.";

}  // namespace zorb::conversation::reply
