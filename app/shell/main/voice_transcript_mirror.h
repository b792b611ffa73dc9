// VoiceTranscriptMirror: copies the turns of a voice session into the
// selected conversation as they are spoken: a user turn is added (or its
// corrected text updated), a removed user turn is taken out, and the
// assistant's reply is added or updated while the voice screen is shown.
// Replies for another conversation than the selected one are ignored.
//
// Every change goes through the conversation store's own edit of the one
// conversation, on the main loop, in arrival order; the store's list is
// never replaced from a copy, so edits made meanwhile by the store are kept.
//
// Lives on the main loop; owned by the main view model.
//
//   VoiceTranscriptMirror mirror(dependencies);
//   mirror.subscribe(voice.sentUserMessagePublisher, voice.removeUserMessagePublisher,
//                    voice.receivedZorbMessagePublisher);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/conversations_manager.h"
#include "app/models/message.h"
#include "app/voice/realtime/zorb_speech_message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/publisher.h"

namespace zorb::shell {

struct VoiceTranscriptMirrorDependencies {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::ConversationsManager> conversationsManager;
  // The voice session's server conversation id.
  std::function<std::optional<std::string>()> voiceConversationID;
  // Whether the voice screen is presented: new replies are added only then.
  std::function<bool()> isVoicePresented;
  std::function<std::optional<models::ZorbLanguageModel>()> selectedModel;
  // Each newly mirrored user turn (the chat's sent-message notice).
  std::function<void(const models::Message&)> sentUserMessage;
};

class VoiceTranscriptMirror {
 public:
  explicit VoiceTranscriptMirror(VoiceTranscriptMirrorDependencies dependencies);

  // Each publisher with its consecutive duplicates dropped: removals by id,
  // user turns by id and text, replies by id, text and finished flag.
  void subscribe(const runtime::Publisher<voice::ZorbSpeechMessage>& sentUserMessages,
                 const runtime::Publisher<voice::ZorbSpeechMessage>& removedUserMessages,
                 const runtime::Publisher<voice::ZorbSpeechMessage>& receivedReplies);

  void mirrorRemovedUserMessage(const voice::ZorbSpeechMessage& speech);
  void mirrorSentUserMessage(const voice::ZorbSpeechMessage& speech);
  void mirrorReceivedReply(const voice::ZorbSpeechMessage& speech);

 private:
  // Changes the selected conversation's tree and shows its current trail;
  // false when no conversation is selected.
  bool editSelected(const std::function<void(models::Conversation&)>& change);

  VoiceTranscriptMirrorDependencies deps_;
  runtime::CancellableSet cancellables_;
};

// A spoken reply's state: finished, in progress, else loading.
models::Message::State replyState(const voice::ZorbSpeechMessage& speech);
// A user turn's state: in progress while the server says so, else finished.
models::Message::State userTurnState(const voice::ZorbSpeechMessage& speech);

}  // namespace zorb::shell
