/*
 * Every text turn, typed or scripted, passes through one first-in, first-out queue or goes
 * straight to the open connection. Typed messages do their session bookkeeping around that shared
 * path, while the connection's opening drains the queue and the session's end empties it into
 * reports. A text leaves the queue once, either written or reported, and everything runs on the
 * context's loop.
 */
#include "app/voice/session/voice_text_messages.h"

#include <utility>
#include <vector>

#include "app/voice/session/voice_companion_link.h"
#include "app/voice/session/voice_connection.h"
#include "app/voice/session/voice_conversation.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

VoiceTextMessages::VoiceTextMessages(VoiceSessionContext& context, VoiceConnection& connection,
                                     VoiceConversation& conversation, VoiceCompanionLink& companions, Hooks hooks)
    : context_(context),
      connection_(connection),
      conversation_(conversation),
      companions_(companions),
      hooks_(std::move(hooks)) {}

void VoiceTextMessages::sendTextMessage(const std::string& text) {
  context_.loop().assertCurrent();
  if (text.empty()) return;
  ZorbSpeechMessage message = ZorbSpeechMessage::typedText(text, context_.now());
  // A typed turn joins the companion's transcript like a spoken one.
  if (VoiceCompanions* companions = companions_.companions()) companions->scheduleUserTextAppend(text);
  // This only writes or queues the turn, so the message joins the conversation and reaches
  // subscribers even while the connection is still closed.
  sendUserTextItem(text);
  conversation_.addUserMessage(message);
  if (hooks_.interruptAssistantTurn) hooks_.interruptAssistantTurn();
  context_.channels().sentUserMessagePublisher().send(message);
  const auto companion = context_.selectedCompanion();
  // The typed text goes to product analytics only.
  context_.logEvent("voice_mode_send_text",
                    AnalyticsProperties{{"text", text},
                                        {"new_voice_mode", true},
                                        {"show_avatars", companion.has_value()},
                                        {"avatar_id", companion.value_or("none")}},
                    {AllowedTracker::mixpanel});
  // The same event goes to the other trackers without the "text" property; a property added here
  // must not carry what the user typed.
  context_.logEvent("voice_mode_send_text",
                    AnalyticsProperties{{"new_voice_mode", true},
                                        {"show_avatars", companion.has_value()},
                                        {"avatar_id", companion.value_or("none")}},
                    {AllowedTracker::statsig, AllowedTracker::chronosphere});
}

void VoiceTextMessages::sendUserTextItem(const std::string& text) {
  context_.loop().assertCurrent();
  // Written before the socket opens, the frames would be lost; they wait,
  // behind any text still waiting, so that turns keep their order.
  if (connection_.isOpen() && pending_.empty()) {
    writeUserTextItem(text);
  } else {
    pending_.push_back(text);
  }
  // The stop is repeated on a later loop turn, after the caller's remaining work. By then this
  // object may be gone, so `alive` is tested before any member is touched.
  context_.loop().async([this, alive = context_.alive()] {
    if (*alive && hooks_.interruptAssistantTurn) hooks_.interruptAssistantTurn();
  });
}

void VoiceTextMessages::connectionOpened() {
  context_.loop().assertCurrent();
  // Openness is tested before each write: if the connection closes after the first of three texts,
  // the other two stay queued in order. A text is removed only after its write, so a turn made
  // meanwhile still joins the back.
  while (!pending_.empty() && connection_.isOpen()) {
    writeUserTextItem(pending_.front());
    pending_.pop_front();
  }
}

void VoiceTextMessages::reportUnsent() {
  context_.loop().assertCurrent();
  std::deque<std::string> unsent;
  // Emptying the queue first lets a subscriber send a text again without changing the list being
  // walked, and a second call reports nothing twice.
  unsent.swap(pending_);
  for (const std::string& text : unsent) {
    // The text itself stays out of the log.
    context_.log("A text turn was not sent: the call ended before its connection opened",
                 LogLevel::error);
    context_.channels().unsentTextPublisher().send(text);
  }
}

// The item must precede "response.create", so that the requested reply takes this text into
// account. Callers check that the connection is open.
void VoiceTextMessages::writeUserTextItem(const std::string& text) {
  RealtimeEvent item = context_.makeEvent(EventType::conversation_item_create);
  item.item = RealtimeItem{.type = RealtimeItem::ItemType::MESSAGE,
                           .content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::TEXT, .text = text}}};
  connection_.send(item);
  connection_.send(context_.makeEvent(EventType::response_create));
}

}  // namespace zorb::voice
