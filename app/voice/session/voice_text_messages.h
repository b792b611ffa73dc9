// VoiceTextMessages: what the user types into a voice session: a typed
// message joins the session's messages (and a companion's transcript) and
// goes to the server as a user text item followed by "response.create";
// the reply being played stops. The typed text goes to product analytics
// only, never to the log.
//
// Threading: main loop only. Ownership: `VoiceManager` owns one; it borrows
// the context, the connection, the conversation and the companions.
//
//   texts.sendTextMessage("What's the weather?");
#pragma once

#include <functional>
#include <string>

namespace zorb::voice {

class VoiceCompanionLink;
class VoiceConnection;
class VoiceConversation;
class VoiceSessionContext;

class VoiceTextMessages {
 public:
  struct Hooks {
    // Stops the reply being played.
    std::function<void()> interruptAssistantTurn;
  };

  VoiceTextMessages(VoiceSessionContext& context, VoiceConnection& connection, VoiceConversation& conversation,
                    VoiceCompanionLink& companions, Hooks hooks);
  VoiceTextMessages(const VoiceTextMessages&) = delete;
  VoiceTextMessages& operator=(const VoiceTextMessages&) = delete;

  // A message the user typed; an empty one does nothing.
  void sendTextMessage(const std::string& text);
  // Sends `text` as the user's turn and asks for a reply, without adding a
  // message (a companion's scripted lines).
  void sendUserTextItem(const std::string& text);

 private:
  VoiceSessionContext& context_;
  VoiceConnection& connection_;
  VoiceConversation& conversation_;
  VoiceCompanionLink& companions_;
  Hooks hooks_;
};

}  // namespace zorb::voice
