// VoiceTextMessages: what the user types into a voice session: a typed
// message joins the session's messages (and a companion's transcript) and
// goes to the server as a user text item followed by "response.create";
// the reply being played stops. The typed text goes to product analytics
// only, never to the log.
//
// A text turn made while the connection is not open yet (the call still
// connecting, or reconnecting) is kept and sent, in the order made, once
// the connection opens, also when it was made before the session started;
// if the running session ends first (or the call closes before it ran),
// `reportUnsent` publishes each kept text on `unsentTextPublisher` and logs
// an error: it is never dropped in silence.
//
// Threading: main loop only. Ownership: `VoiceManager` owns one; it borrows
// the context, the connection, the conversation and the companions.
//
//   texts.sendTextMessage("What's the weather?");
#pragma once

#include <deque>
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

  // The connection opened (its configuration sent): the kept text turns go.
  void connectionOpened();
  // The running session ended, or the call closed before it ran: kept
  // text turns are reported as not sent.
  void reportUnsent();

 private:
  void writeUserTextItem(const std::string& text);

  VoiceSessionContext& context_;
  VoiceConnection& connection_;
  VoiceConversation& conversation_;
  VoiceCompanionLink& companions_;
  Hooks hooks_;
  // Text turns waiting for the connection to open, oldest first.
  std::deque<std::string> pending_;
};

}  // namespace zorb::voice
