// VoiceSessionAnalytics: the voice session's reports: its start, its end
// with the counts of messages and what went wrong, each message of it (with
// the latency between a turn and its answer, and the turns left
// unanswered), each reply's creation, and the latencies measured on the
// loop's clock (connection to conversation, the user's last audio to the
// reply's first, and the server's own figure).
//
// Events that carry conversation text go to product analytics (mixpanel)
// only, with a copy without the text for the other trackers; text is cut
// to 255 bytes.
//
// Threading: main loop only. Ownership: `VoiceManager` owns one; it borrows
// the context.
//
//   analytics.reportSessionMessages(conversation.messages(), conversationId);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/voice/realtime/zorb_speech_message.h"
#include "platform/runtime/clock.h"

namespace zorb::voice {

class VoiceSessionContext;

class VoiceSessionAnalytics {
 public:
  explicit VoiceSessionAnalytics(VoiceSessionContext& context) : context_(context) {}
  VoiceSessionAnalytics(const VoiceSessionAnalytics&) = delete;
  VoiceSessionAnalytics& operator=(const VoiceSessionAnalytics&) = delete;

  void reportSessionStarted() const;
  // "voice_mode_ended" with the session's state, then its messages.
  void reportSessionEnded(const std::vector<ZorbSpeechMessage>& messages,
                          const std::optional<std::string>& conversationId) const;
  // One event per message, and "voice_mode_no_answer" for a user turn
  // followed by another more than 10 s later, or left last for more than
  // 10 s. Nothing for no messages.
  void reportSessionMessages(const std::vector<ZorbSpeechMessage>& messages,
                             const std::optional<std::string>& conversationId) const;
  void reportResponseCreated() const;

  // Latency: the connection starts; the server created the conversation;
  // the user stopped speaking; the assistant's turn was interrupted; the
  // microphone sent audio; the reply's first audio came with the server's
  // latency figure.
  void connectionStarted();
  void conversationCreated() const;
  void userStoppedSpeaking();
  void turnInterrupted() { endOfSpeech_ = false; }
  void microphoneAudioSent();
  void replyLatency(const std::string& serverLatency);
  // The last figures: the server's, and the client's in seconds ("0.42").
  const std::string& responseLatency() const { return responseLatency_; }
  const std::string& clientLatency() const { return clientLatency_; }

 private:
  VoiceSessionContext& context_;
  std::string responseLatency_;
  std::string clientLatency_;
  bool endOfSpeech_ = false;
  std::optional<runtime::Clock::TimePoint> latencyTimer_;
  std::optional<runtime::Clock::TimePoint> connectionTimer_;
};

}  // namespace zorb::voice
