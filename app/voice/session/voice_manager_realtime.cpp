// VoiceManager's handling of the server's realtime events: each event goes
// to the pieces it concerns, in arrival order.
#include "app/voice/session/voice_manager.h"

#include <utility>

#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/bounding_box.h"
#include "app/voice/session/voice_session_context.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::voice {

namespace {

// Looked up each time a card arrives, not once per session. With the gate off only the card is
// dropped: the follow-ups of the same event still go out.
constexpr std::string_view kCardsGate = "ios_cards_enabled";

}  // namespace

// Must run on the session's loop. The switch does not check which reply an event belongs to; each
// handler decides that itself, since some events are valid with no reply current.
void VoiceManager::handleRealtimeEvent(const RealtimeEvent& event) {
  loop_.assertCurrent();
  // Types and lengths only: no conversation text in the log.
  std::string line = "realtimeEvent: " + std::string(event.type ? caseName(*event.type) : "") +
                     ", responseID: " + event.response_id.value_or("") + ", response: ";
  // Only a text delta has a string value, so the field stays empty for an audio delta.
  if (event.delta && event.delta->stringValue()) line += std::to_string(event.delta->stringValue()->size()) + " characters";
  context_->log(line, LogLevel::info);
  // An event without a type has been logged by now and goes no further; the switch below
  // dereferences the type.
  if (!event.type) return;
  switch (*event.type) {
    case EventType::session_updated:
      onSessionUpdated();
      break;
    case EventType::input_audio_buffer_speech_started:
      onSpeechStarted();
      break;
    case EventType::input_audio_buffer_speech_stopped:
      onSpeechStopped();
      break;
    case EventType::conversation_created:
      onConversationCreated(event);
      break;
    case EventType::conversation_item_transcription_completed:
      onTranscriptionCompleted(event);
      break;
    case EventType::response_created:
      onResponseCreated(event);
      break;
    case EventType::response_audio_transcript_delta:
      onTranscriptDelta(event);
      break;
    case EventType::response_audio_delta:
      onAudioDelta(event);
      break;
    case EventType::response_search_result:
      onSearchResult(event);
      break;
    case EventType::response_zorb_output:
      onZorbOutput(event);
      break;
    case EventType::response_function_call_arguments_delta:
      onFunctionCallDelta(event);
      break;
    case EventType::response_function_call_arguments_done:
      onFunctionCallDone(event);
      break;
    case EventType::response_audio_done:
      reply_->audioDone(event);
      break;
    case EventType::response_server_error:
      // A server error is only logged here and leaves the session and the current reply as they
      // are. An absent code shows as -1.
      context_->log("A server error occurred errorCode=" + std::to_string(event.errorCode.value_or(-1)) +
                        ", error=" + event.error.value_or("MISSING"),
                    LogLevel::error);
      break;
    case EventType::ping:
      connection_->answerPing(event);
      break;
    case EventType::error:
      connection_->handleErrorEvent(event);
      break;
    // Types with no case of their own end here, after the log line above.
    default:
      break;
  }
}

void VoiceManager::onSessionUpdated() {
  auto& status = context_->status();
  // The first update while loading ends the loading state, so a later update skips this block and
  // neither requests the activity nor logs the event again. It still reaches markReady().
  if (status.isLoading().value()) {
    // Without an activity center the request is skipped, but loading ends all the same.
    if (const auto* center = context_->services().activityCenter) {
      requestSpeechLiveActivity(*center, [this](std::string_view l) { context_->log(l, LogLevel::error); });
    }
    status.isLoading().send(false);
    context_->logEvent("voice_mode_ready");
  }
  markReady();
}

void VoiceManager::onSpeechStarted() {
  if (VoiceCompanions* companions = companions_->companions()) {
    companions->setUserSpeaking(true);
    companions->restartSilenceTimer();
  }
  // Runs with or without companions: the user starting to speak ends the assistant's turn either
  // way.
  interruptAssistantTurn();
  // With no companion selected the event carries show_avatars false and avatar_id "none".
  const auto companion = context_->selectedCompanion();
  context_->logEvent("voice_mode_user_spoke", AnalyticsProperties{{"new_voice_mode", true},
                                                                  {"show_avatars", companion.has_value()},
                                                                  {"avatar_id", companion.value_or("none")}});
}

void VoiceManager::onSpeechStopped() {
  if (VoiceCompanions* companions = companions_->companions()) {
    companions->setUserSpeaking(false);
    companions->restartSilenceTimer();
  }
  analytics_->userStoppedSpeaking();
}

void VoiceManager::onConversationCreated(const RealtimeEvent& event) {
  // The first id wins. A later event neither replaces it nor publishes again, while the analytics
  // below hear of each such event, even one without an id.
  if (!conversationId_ && event.conversation && event.conversation->id) {
    conversationId_ = event.conversation->id;
    messageChannels().createdConversationPublisher().send(*conversationId_);
    context_->log("Conversation Created: id = " + *conversationId_, LogLevel::info);
  }
  analytics_->conversationCreated();
}

void VoiceManager::onTranscriptionCompleted(const RealtimeEvent& event) {
  if (!event.transcript) return;
  if (VoiceCompanions* companions = companions_->companions()) companions->scheduleUserTextAppend(*event.transcript);
  // The playback supplies whether the current reply's audio is complete, because a transcription
  // can arrive while that reply is still coming in.
  conversation_->addTranscription(event, reply_->isResponseDone());
}

void VoiceManager::onResponseCreated(const RealtimeEvent& event) {
  // Without an id nothing could be matched to the new reply, so the event is ignored and the
  // previous reply stays current.
  if (!event.response || !event.response->id) return;
  // From here on, deltas with this id pass isCurrent() and those of the previous reply are
  // ignored.
  reply_->begin(*event.response->id);
  conversation_->clearResponseText();
  analytics_->reportResponseCreated();
}

void VoiceManager::onTranscriptDelta(const RealtimeEvent& event) {
  if (!reply_->isCurrent(event) || !event.delta || !event.delta->stringValue()) return;
  const std::string& delta = *event.delta->stringValue();
  if (VoiceCompanions* companions = companions_->companions()) companions->appendAssistantText(delta);
  conversation_->addTranscriptDelta(event, delta);
  // The speed is read for each piece, so a changed setting affects only the pieces that arrive
  // after it.
  reply_->addTranscriptPiece(delta, event.start_time, settings_->storedVoiceSpeed());
}

void VoiceManager::onAudioDelta(const RealtimeEvent& event) {
  // play() both checks the event and schedules its audio. It also returns true for a current delta
  // whose buffer it then skips or drops, so the latency is still reported for those.
  if (!reply_->play(event)) return;
  if (event.latency) analytics_->replyLatency(*event.latency);
}

void VoiceManager::onSearchResult(const RealtimeEvent& event) {
  // A result without a response id counts only while no reply is current. With "r1" current, an
  // event for "r1" passes and one without an id does not; with none current, an event for "r1" is
  // rejected.
  const bool current = reply_->isCurrent(event) || (!event.response_id && !reply_->lastRequestId());
  if (!current) return;
  // An absent decision compares unequal to true, so it is not logged. The results are added
  // whatever the decision was.
  if (event.search_decision == true) {
    context_->logEvent("voice_mode_search_decision", AnalyticsProperties{{"new_voice_mode", true}});
  }
  conversation_->addSearchResults(event);
}

void VoiceManager::onZorbOutput(const RealtimeEvent& event) {
  if (!reply_->isCurrent(event)) return;
  // A list that is present but empty is sent too, which replaces the earlier suggestions with
  // none.
  if (event.follow_ups) context_->status().followUpSuggestions().send(*event.follow_ups);
  if (event.card_attachment && context_->gate(kCardsGate)) conversation_->addCard(*event.card_attachment);
}

void VoiceManager::onFunctionCallDelta(const RealtimeEvent& event) {
  // An absent call id does not equal "bbox". The gate and the user's setting must both be on, and
  // the current reply is not consulted.
  if (event.call_id == "bbox" && context_->gate(kObjectsHighlightingGate) &&
      context_->boolSetting("objectsHighlightingEnabled") && event.delta && event.delta->stringValue()) {
    // Each delta is parsed on its own, and text that does not parse as a box publishes nothing.
    if (auto box = parseBoundingBox(*event.delta->stringValue())) context_->status().drawBoundingBox().send(*box);
  }
}

void VoiceManager::onFunctionCallDone(const RealtimeEvent& event) {
  VoiceCompanions* companions = companions_->companions();
  // The call id only has to be present; its value is not used. Arguments that are not valid UTF-8
  // are ignored before they reach the companions.
  if (companions && event.arguments && event.call_id && foundation::isValidUtf8(*event.arguments)) {
    companions->handleFunctionCall(*event.arguments);
  }
}

}  // namespace zorb::voice
