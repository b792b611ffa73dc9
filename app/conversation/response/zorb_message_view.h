// ZorbMessageView: the declarative view of one assistant reply. It keeps a
// copy of the reply's interesting fields (ReplyViewState), refreshed from
// every update of the reply, and lays the reply out as a stack: answer
// cards, one main block (an error prompt, the generated images, the loading
// indicator, "No response." or the content with its sources, reasoning,
// research summary and text), the action bar and the error texts. Until the
// reply's body is loaded it shows a shimmering placeholder whose frame
// tells the hydration manager to load it. It plays a haptic when the first
// text arrives and when the reply finishes.
//
// Declarative node; main loop. Needs ReplyServices and the reply's
// ZorbMessageViewModel in the environment.
//
//   Node reply = ZorbMessageView(conversation, reply.localID)
//                    .environmentObject(messageModel).environmentObject(services);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/response/reply_flags.h"
#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

// The reply fields the view shows, copied from each update.
struct ReplyViewState {
  bool shouldAnimateAppearance = false;
  std::optional<Error> messageError;
  std::optional<models::Message::State> messageState;
  std::string displayedZorbMessageContent;
  bool isReasoningUnified = false;
  std::optional<std::string> thinkingMessage;
  std::vector<models::ZorbCard> zorbCards;
  int generatedImagesCount = 0;
  bool showExplicitRetryButton = false;
  std::vector<models::PlumbexItem> plumbexItems;
  std::optional<std::string> plumbexPreset;
  bool finishedThinking = true;
  std::optional<models::Date> thinkingStartTime;
  std::optional<models::Date> thinkingEndTime;
  bool normalMessageExists = false;

  // Brings the copy up to date; false when nothing changed. The streamed
  // research text goes to `plumbexAssistantString` when it differs.
  bool update(const models::Message& message, const runtime::CurrentValueSubject<std::string>& plumbexAssistantString);
};

enum class ReplyMainBlock {
  emailVerification,
  rateLimit,
  fileSizeLimit,
  retryOnError,
  bigRetry,
  voiceModeNotice,
  generatedImages,
  loading,
  noResponse,
  nothing,
  content,
};

// The reply's main block, the first case that applies.
ReplyMainBlock chooseMainBlock(const ReplyFlags& flags, const ReplyViewState& state, const models::Message& current);

ui::Node ZorbMessageView(const models::Conversation& conversation, std::string messageID);

}  // namespace zorb::conversation::reply
