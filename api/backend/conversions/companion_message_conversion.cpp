/*
 * Builds the wire record of one transcript line by plain field copies.
 */
#include "api/backend/conversions/companion_message_conversion.h"

#include "zorb_api/avatars.pb.h"

namespace zorb::backend {

zorb_api::CompanionMessage companionMessageToWire(const models::CompanionSessionMessage& m) {
  zorb_api::CompanionMessage out;
  // Every role but user goes out as COMPANION, so a new role in the app's enum would too.
  out.set_role(m.role == models::CompanionSessionMessage::Role::user ? zorb_api::CompanionMessage::USER
                                                                     : zorb_api::CompanionMessage::COMPANION);
  out.set_content(m.content);
  out.set_timestamp(m.timestampSeconds);
  return out;
}

}  // namespace zorb::backend
