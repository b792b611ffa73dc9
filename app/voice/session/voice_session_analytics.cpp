/*
 * Turns the session's messages, status and clock readings into analytics events sent through the
 * context. The message reports walk the list once and compare each message with the one before it,
 * so they depend on the list being in conversation order. The latency methods share two timers:
 * one set when the connection starts and read when the conversation is created, the other moved
 * forward by microphone audio, held once the user stops speaking and read when the reply's first
 * audio comes.
 */
#include "app/voice/session/voice_session_analytics.h"

#include <chrono>
#include <cstdio>

#include "app/voice/realtime/zorb_speech_error.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

namespace {

std::string firstCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(0, count);
}

}  // namespace

void VoiceSessionAnalytics::reportSessionStarted() const {
  const auto companion = context_.selectedCompanion();
  context_.logEvent("voice_mode_started", AnalyticsProperties{{"show_avatars", companion.has_value()},
                                                              {"avatar_id", companion.value_or("none")},
                                                              {"outfit_id", std::string("null")},
                                                              {"hairstyle_id", std::string("null")},
                                                              {"hairstyle_color_id", std::string("null")},
                                                              {"background_id", std::string("null")}});
}

void VoiceSessionAnalytics::reportSessionEnded(const std::vector<ZorbSpeechMessage>& messages,
                                               const std::optional<std::string>& conversationId) const {
  // Messages with empty text are left out of both counts, so two user turns followed by an empty
  // reply give 2 and 0, and "no_response" is true.
  std::int64_t userCount = 0, zorbCount = 0;
  for (const auto& m : messages) {
    if (m.text.empty()) continue;
    (m.sender == models::Sender::user ? userCount : zorbCount) += 1;
  }
  auto& status = context_.status();
  // Starts as a null and becomes text when setup failed, so the key is in the event either way.
  std::optional<telemetry::AnalyticsValue> setupError = AnalyticsNull{};
  if (auto error = status.audioSetupError().value()) setupError = std::string(audioSetupErrorText(*error));
  const auto companion = context_.selectedCompanion();
  context_.logEvent("voice_mode_ended",
                    AnalyticsProperties{{"new_voice_mode", true},
                                        {"user_messages_count", userCount},
                                        {"zorb_messages_count", zorbCount},
                                        {"no_response", userCount > 0 && zorbCount == 0},
                                        {"is_connected", status.isConnected().value()},
                                        {"is_network_connected", status.hasInternet().value()},
                                        {"servers_at_capacity", status.serversAtCapacitySubject().value()},
                                        {"rate_limited", status.rateLimitedSubject().value()},
                                        {"audio_setup_error", setupError},
                                        {"show_avatars", companion.has_value()},
                                        {"avatar_id", companion.value_or("none")}});
  reportSessionMessages(messages, conversationId);
}

void VoiceSessionAnalytics::reportSessionMessages(const std::vector<ZorbSpeechMessage>& messages,
                                                  const std::optional<std::string>& conversationId) const {
  context_.loop().assertCurrent();
  if (messages.empty()) return;
  // Read once before the loop, so the age of the last message does not grow with the time spent
  // logging the others.
  const foundation::Date reportTime = context_.now();
  const std::optional<telemetry::AnalyticsValue> conversation =
      conversationId ? std::optional<telemetry::AnalyticsValue>(*conversationId) : AnalyticsNull{};
  // Points into `messages`, which the loop leaves unchanged, so it stays valid from one turn to
  // the next.
  const ZorbSpeechMessage* previous = nullptr;
  for (const auto& message : messages) {
    const bool isUser = message.sender == models::Sender::user;
    const std::string name = isUser ? "chat_message_sent" : "chat_message_received";
    std::optional<double> latency;
    // Measured when the previous message is the user's and both have a response time: a user turn
    // at 100.0 and a reply at 101.5 give 1.5. For a user turn after another user turn it is the
    // gap between the two. In other cases the event carries a null latency.
    if (previous && previous->sender == models::Sender::user && message.respondedAt && previous->respondedAt) {
      latency = message.respondedAt->timeIntervalSince1970() - previous->respondedAt->timeIntervalSince1970();
    }
    const std::optional<telemetry::AnalyticsValue> latencyValue =
        latency ? std::optional<telemetry::AnalyticsValue>(*latency) : AnalyticsNull{};
    // Two user turns in a row, at 100 and 112, are 12 s apart, so the first counts as unanswered;
    // a gap of exactly 10 does not. This event goes out before the second turn's own events.
    if (isUser && previous && previous->sender == models::Sender::user && latency && *latency > 10) {
      context_.logEvent("voice_mode_no_answer",
                        AnalyticsProperties{{"latency", *latency}, {"conversationID", conversation}});
    }
    context_.logEvent(name,
                      AnalyticsProperties{{"queryType", std::string("audio")},
                                          {"text", firstCharacters(message.text, 255)},
                                          {"conversationID", conversation},
                                          {"latency", latencyValue}},
                      {AllowedTracker::mixpanel});
    // Same name and same values as the event above except for the text; a property added to one
    // usually belongs in both, unless it carries conversation text.
    context_.logEvent(name,
                      AnalyticsProperties{{"queryType", std::string("audio")},
                                          {"conversationID", conversation},
                                          {"latency", latencyValue}},
                      {AllowedTracker::statsig, AllowedTracker::chronosphere});
    previous = &message;
  }
  // The check on the last turn needs at least two messages; a single message gets its own events
  // above and no more.
  if (messages.size() > 1) {
    const ZorbSpeechMessage& last = messages.back();
    // A reply with text closes the session as answered. An empty reply does not, and goes on to
    // the age check like a user turn.
    if (last.sender == models::Sender::zorb && !last.text.empty()) return;
    // Uses the creation time, not the response time that the loop compares: a last message created
    // at 200 and reported at 215 has an age of 15 and is sent as the latency.
    const double age = reportTime.timeIntervalSince1970() - last.createdAt.timeIntervalSince1970();
    if (age > 10) {
      // The text goes to product analytics only.
      context_.logEvent("voice_mode_no_answer",
                        AnalyticsProperties{{"latency", age},
                                            {"text", firstCharacters(last.text, 255)},
                                            {"conversationID", conversation}},
                        {AllowedTracker::mixpanel});
      context_.logEvent("voice_mode_no_answer", AnalyticsProperties{{"latency", age}, {"conversationID", conversation}},
                        {AllowedTracker::statsig, AllowedTracker::chronosphere});
    }
  }
}

void VoiceSessionAnalytics::reportResponseCreated() const {
  const auto companion = context_.selectedCompanion();
  std::optional<telemetry::AnalyticsValue> personality = AnalyticsNull{};
  std::string voice;
  // Without a settings store the event still goes out, with a null personality id.
  if (const auto* defaults = context_.defaults()) {
    if (auto id = defaults->string("voicePersonalityID")) personality = *id;
    voice = defaults->string("voiceModeSelectedVoice").value_or("");
  }
  context_.logEvent("voice_mode_response_created", AnalyticsProperties{{"voice", voice},
                                                                       {"personality_id", personality},
                                                                       {"show_avatars", companion.has_value()},
                                                                       {"avatar_id", companion.value_or("none")}});
}

// A new connection overwrites the start time. `conversationCreated` leaves it in place, so a
// second conversation on the same connection is measured from the same start.
void VoiceSessionAnalytics::connectionStarted() { connectionTimer_ = context_.loop().clock().now(); }

void VoiceSessionAnalytics::conversationCreated() const {
  // With no recorded start there is nothing to measure, so neither the log line nor the event is
  // written.
  if (!connectionTimer_) return;
  const double ms = std::chrono::duration<double, std::milli>(context_.loop().clock().now() - *connectionTimer_).count();
  // The log gets whole milliseconds and the event the full figure: 412.7 is logged as 412 and sent
  // as 412.7.
  context_.log("Connection time: " + std::to_string(static_cast<std::int64_t>(ms)), LogLevel::info);
  context_.logEvent("voice_mode_connection_latency_lk", AnalyticsProperties{{"latency", ms}});
}

// Clears the figures of the previous turn, so they cannot be taken for this one's, and stops
// `latencyTimer_` from moving.
void VoiceSessionAnalytics::userStoppedSpeaking() {
  responseLatency_.clear();
  clientLatency_.clear();
  endOfSpeech_ = true;
}

void VoiceSessionAnalytics::microphoneAudioSent() {
  // Until the user stops speaking, each send moves the timer forward, so it ends up at the last
  // audio sent before that. Audio sent later, while the reply is awaited, leaves it alone until
  // `turnInterrupted` lowers the flag again.
  if (!endOfSpeech_) latencyTimer_ = context_.loop().clock().now();
}

void VoiceSessionAnalytics::replyLatency(const std::string& serverLatency) {
  responseLatency_ = serverLatency;
  // If no microphone audio has set the timer, the client figure keeps its current value and the
  // event goes out with it.
  if (latencyTimer_) {
    const double seconds = std::chrono::duration<double>(context_.loop().clock().now() - *latencyTimer_).count();
    char text[32];
    // Two decimals, rounded: 0.4167 s becomes "0.42". The size passed in keeps the write inside
    // the buffer.
    std::snprintf(text, sizeof text, "%.2f", seconds);
    clientLatency_ = text;
  }
  context_.logEvent("voice_mode_latency", AnalyticsProperties{{"server", responseLatency_},
                                                              {"client", clientLatency_},
                                                              {"new_voice_mode", true}});
}

}  // namespace zorb::voice
