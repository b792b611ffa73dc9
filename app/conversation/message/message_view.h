// MessageView: the row of the declarative transcript for one message. It
// owns the message's ZorbMessageViewModel (made once, from the message the
// transcript held when the row was first shown), puts it into the
// environment of what it draws, and keeps it current: the store's changes
// of this message, throttled to one per `throttleTime` (the latest of each
// interval), go to the model's `messageUpdate`. A message sent by the user
// is drawn by UserMessageView; any other by the reply view the services
// give. Two rows are equal when their message ids are, and MessageRows
// hands the transcript the same node for an id, so the transcript's own
// re-renders never rebuild a row.
//
// Declarative node; main loop. Needs MessageServices in the environment.
//
//   MessageRows rows;
//   Node row = rows.row({.conversation = c, .message = m, .throttleTime = 0.1});
#pragma once

#include <map>
#include <string>

#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

struct MessageView {
  models::Conversation conversation;
  // The message as the transcript holds it; its id and sender fix the row.
  models::Message message;
  double throttleTime = 0.1;

  const std::string& messageID() const { return message.localID; }
  models::Sender sender() const { return message.sender; }

  ui::Node body() const;

  friend bool operator==(const MessageView& a, const MessageView& b) { return a.messageID() == b.messageID(); }
};

// The changes of one message among `changes`, at most one per
// `throttleTime` seconds (the latest of each interval), delivered on `loop`.
runtime::Publisher<models::Message> messageUpdates(const runtime::Publisher<models::Message>& changes,
                                                   std::string messageID, double throttleTime,
                                                   runtime::Executor& loop);

// The transcript's rows by message id: the first row made for an id is
// handed out again for as long as the id is kept.
class MessageRows {
 public:
  ui::Node row(const MessageView& view);
  // Forgets rows whose ids are not among `ids`.
  void retainOnly(const std::vector<std::string>& ids);

 private:
  std::map<std::string, ui::Node> rows_;
};

}  // namespace zorb::conversation::message
