// ChatConversationManager: the conversation view's shared flags and
// channels that the chat view model reads and feeds: vision mode, the
// temporary-chat switch, the user message just sent, the reasoning-trace
// resample request and the regeneration notice; and the conversation
// screen's requests from its cells (rebuild the transcript, a version of a
// message now shown).
//
// Lives on the main loop; a plain holder without logic.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

// One paragraph of a reply's reasoning trace.
struct ReasoningTraceParagraphID {
  std::string messageID;
  int index = 0;
};

struct ChatConversationManager {
  // On once a message with attachments was sent, until a new conversation.
  bool useVision = false;
  runtime::CurrentValueSubject<bool> isTemporaryChat{false};
  runtime::PassthroughSubject<models::Message> sentUserMessage;
  runtime::PassthroughSubject<ReasoningTraceParagraphID> resampleReasoningTraceFromParagraphID;
  runtime::PassthroughSubject<models::Message> startedRegeneratingForUserMessage;
  // The transcript is to be rebuilt.
  runtime::PassthroughSubject<std::monostate> resetChat;
  // The local id of the message version now shown.
  runtime::PassthroughSubject<std::string> switchedBranchToMessage;
  // The screen shows the chats a reply drew on.
  runtime::PassthroughSubject<models::Message> showMemories;
  // The screen opens the issue report for a reply (and its survey).
  runtime::PassthroughSubject<std::pair<std::optional<models::Message>, std::optional<models::Survey>>> showReportIssue;
  // A survey was completed (its cards thank the user).
  runtime::PassthroughSubject<models::Survey> didSendSurveyResults;
  bool isSharedConversationView = false;
  bool shouldShowKeyboardOnAppear = true;
};

}  // namespace zorb::chat
