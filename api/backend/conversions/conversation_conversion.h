// A listed conversation, from the backend's record to the app's value.
//
// Pure function; any thread.
//
//   models::Conversation c = conversationFromWire(reply.conversations(0));
#pragma once

#include "app/models/conversation.h"

namespace zorb_api {
class Conversation;
}  // namespace zorb_api

namespace zorb::backend {

// A new local id, the title without "*", both times always set (an unset
// timestamp reads as 1970-01-01), no messages.
models::Conversation conversationFromWire(const zorb_api::Conversation& record);

}  // namespace zorb::backend
