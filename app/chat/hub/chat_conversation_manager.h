// ChatConversationManager: the event hub of one chat screen. Views and
// controllers of the screen that hold no reference to each other meet on its
// subjects: a user message was sent, a reply is being regenerated, the user
// switched to another version of a message, the chat was reset, a sheet must
// open; and a few shared screen values (temporary chat, dictation, the
// follow-up row's height, the transcript's extra top inset).
//
// One per chat view model, made by it and kept for its whole life. Subjects
// keep no history: a pass-through event reaches only the listeners of that
// moment; a current value is replayed to each new listener. Only
// `debugOverrideStreaming` outlives the hub, in the settings store it is
// given (without one it starts false every time).
//
// Main loop only; no locking.
//
//   auto sub = chat->chatConversationManager.isTemporaryChat.sink([&](bool on) { icon.update(on); });
//   chat->chatConversationManager.resetChat.send({});
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/size.h"

namespace zorb::foundation {
class UserDefaults;
}

namespace zorb::chat {

// One paragraph of a reply's reasoning trace.
struct ReasoningTraceParagraphID {
  std::string messageID;
  std::int64_t index = 0;
  friend bool operator==(const ReasoningTraceParagraphID&, const ReasoningTraceParagraphID&) = default;
};

class ChatConversationManager {
 public:
  static constexpr const char* kDebugOverrideStreamingKey = "debugOverrideStreaming";

  runtime::PassthroughSubject<models::Message> sentUserMessage;
  runtime::PassthroughSubject<models::Message> startedRegeneratingForUserMessage;
  // The local id of the message version now shown (0.1 s after resetChat).
  runtime::PassthroughSubject<std::string> switchedBranchToMessage;
  // The transcript is to be rebuilt.
  runtime::PassthroughSubject<std::monostate> resetChat;
  // The screen shows the chats a reply drew on.
  runtime::PassthroughSubject<models::Message> showMemories;
  // The screen opens the issue report for a reply, or for a survey.
  runtime::PassthroughSubject<std::pair<std::optional<models::Message>, std::optional<models::Survey>>> showReportIssue;
  // A survey answer was submitted (the survey shows its submitted state).
  runtime::PassthroughSubject<models::Survey> didSendSurveyResults;
  // Dictation is running in the composer.
  runtime::CurrentValueSubject<bool> isTranscribing{false};
  runtime::CurrentValueSubject<bool> isTemporaryChat{false};
  runtime::CurrentValueSubject<bool> isShowingFollowUpSuggestions{false};
  // Height of the toolbar's follow-up row; 0 while it is not shown.
  runtime::CurrentValueSubject<double> followUpSuggestionsHeight{0};
  runtime::CurrentValueSubject<std::optional<ReasoningTraceParagraphID>> selectedReasoningTraceParagraphID{std::nullopt};
  runtime::PassthroughSubject<ReasoningTraceParagraphID> resampleReasoningTraceFromParagraphID;
  // On once a message with attachments was sent, until a new conversation.
  bool useVision = false;
  // Edit a custom model (its id), or make a new one (none).
  runtime::PassthroughSubject<std::optional<std::string>> presentCustomModelEditor;
  bool shouldShowKeyboardOnAppear = false;
  // Height of the banner that pushes the transcript down; none without one.
  runtime::CurrentValueSubject<std::optional<double>> contentAdditionalTopInset{std::nullopt};
  bool isSharedConversationView = false;
  std::optional<ui::Size> sharedConversationViewToolbarSize;

  // The debug switch "Override Streaming", kept in `settings` (set by the
  // app at start-up; none: in memory only).
  std::shared_ptr<foundation::UserDefaults> settings;
  bool debugOverrideStreaming() const;
  void setDebugOverrideStreaming(bool on);

 private:
  bool debugOverrideStreaming_ = false;
};

}  // namespace zorb::chat
