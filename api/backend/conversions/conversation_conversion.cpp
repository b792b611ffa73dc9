/*
 * Turns a conversation record into the app's value, which starts with an empty message list.
 */
#include "api/backend/conversions/conversation_conversion.h"

#include "zorb_api/chat.pb.h"

namespace zorb::backend {

models::Conversation conversationFromWire(const zorb_api::Conversation& record) {
  models::Conversation::Fields fields;
  fields.conversationID = record.conversation_id();
  fields.title = record.title();
  // Removes every asterisk, not just pairs: "**Trip** plan" becomes "Trip plan".
  std::erase(fields.title, '*');
  fields.starred = record.starred();
  fields.mediaTypes.assign(record.media_types().begin(), record.media_types().end());
  // Kept in a local because the constructor takes the same date again as its last argument.
  const models::Date created = models::dateFromTimestamp(record.create_time().seconds(), record.create_time().nanos());
  fields.createTime = created;
  fields.modifyTime = models::dateFromTimestamp(record.modify_time().seconds(), record.modify_time().nanos());
  return models::Conversation(std::move(fields), {}, created);
}

}  // namespace zorb::backend
