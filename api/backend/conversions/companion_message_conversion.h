// One line of a companion session's transcript, from the app's value to the
// avatars service's wire record sent when the session ends.
//
// Pure function; any thread.
//
//   *request.add_messages() = companionMessageToWire(said);
#pragma once

#include "app/models/companion_session_message.h"

namespace zorb_api {
class CompanionMessage;
}  // namespace zorb_api

namespace zorb::backend {

// The role, the text and the time in whole seconds; no response id.
zorb_api::CompanionMessage companionMessageToWire(const models::CompanionSessionMessage& message);

}  // namespace zorb::backend
