// VoiceConversation: the spoken and typed messages of the running voice
// session, built from the server's events: the user's transcriptions, the
// reply's transcript, its search results (posts and web pages) and its
// answer cards. Every change of a message goes out on the session's
// message channels (`VoiceMessageChannels`): a user message sent or
// removed, an assistant message updated or finished.
//
// With advanced listening on, a reply starts only after the user's
// transcription completed. A card already added (the same JSON) is not
// added again within a session; a card that comes before any reply is
// published as a message of its own (`lastMessage`). Conversation text never reaches the
// log.
//
// Threading: main loop only. Ownership: `VoiceManager` owns one; it borrows
// the context.
//
//   conversation.addTranscription(event, false);   // the user's words
//   conversation.addTranscriptDelta(event, "Hi");  // the reply's
//   conversation.finishLastReply(true);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/voice/realtime/realtime_event.h"
#include "app/voice/realtime/zorb_speech_message.h"

namespace zorb::voice {

class VoiceSessionContext;

class VoiceConversation {
 public:
  explicit VoiceConversation(VoiceSessionContext& context) : context_(context) {}
  VoiceConversation(const VoiceConversation&) = delete;
  VoiceConversation& operator=(const VoiceConversation&) = delete;

  const std::vector<ZorbSpeechMessage>& messages() const { return messages_; }
  // The last card that came before any reply, as a message of its own.
  const std::optional<ZorbSpeechMessage>& lastMessage() const { return lastMessage_; }
  // The text of the current reply so far.
  const std::string& responseText() const { return responseText_; }

  // A message the user typed (the sender publishes it).
  void addUserMessage(ZorbSpeechMessage message) { messages_.push_back(std::move(message)); }
  // A reply with no message yet, published.
  void addReply(ZorbSpeechMessage reply);
  // The newest assistant message; none without one.
  ZorbSpeechMessage* latestAssistantMessage();
  // Whether the last message is an assistant's.
  bool endsWithReply() const;
  // When the last message is an assistant's: it shows its full transcript,
  // is finished, and is published when `publish`; false otherwise.
  bool finishLastReply(bool publish);
  // The newest reply shows `text` (published).
  void showReplyText(std::string text);

  // A reply message for `event`'s response unless the last message is one
  // already (or, with advanced listening, the user's is not complete): the
  // first message of the session is published when `publishFirst`; the
  // reply takes the user message's time when `userCreatedAt`.
  void startReplyIfNeeded(const RealtimeEvent& event, bool publishFirst, bool userCreatedAt);
  // The user's transcription completed: it updates the user's message, or
  // finishes the reply and adds one; an unanswered user message (no
  // `responseDone` yet) is replaced.
  void addTranscription(const RealtimeEvent& event, bool responseDone);
  // A piece of the current reply's transcript.
  void addTranscriptDelta(const RealtimeEvent& event, const std::string& delta);
  // The reply's search results.
  void addSearchResults(const RealtimeEvent& event);
  // An answer card (its JSON) for the current reply.
  void addCard(const std::string& json);
  void clearResponseText() { responseText_.clear(); }
  // The session ended: no messages, and no card counts as added, so the
  // next session attaches a card this one had.
  void clear() {
    messages_.clear();
    zorbCardJSONs_.clear();
  }

 private:
  VoiceSessionContext& context_;
  std::vector<ZorbSpeechMessage> messages_;
  std::optional<ZorbSpeechMessage> lastMessage_;
  std::vector<std::string> zorbCardJSONs_;
  std::string responseText_;
};

}  // namespace zorb::voice
