// VoiceSessionStatus: what a running voice session reports to the voice
// screen, the input bars and the main view model: whether it is ready or
// still connecting, why its connection ended, the audio set-up failure,
// the server's refusals, the connection quality, the suggestions after a
// reply, whether the last reply finished playing, whether companions are
// available, and the detected-object boxes to draw. The session sets these
// values; the screens only observe them.
//
// Threading: main loop only. Ownership: the session's `VoiceSessionContext`
// owns one for the session's life; `VoiceManager::status` hands it out.
//
//   auto sub = voice.status().isConnected().sink([&](bool ready) { showReady(ready); });
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/voice/realtime/realtime_follow_up_suggestion.h"
#include "app/voice/realtime/zorb_speech_error.h"
#include "app/voice/session/bounding_box.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::voice {

// Why the connection of a running session ended.
struct VoiceConnectionLoss {
  // Readable, without conversation text: "the voice server closed the
  // connection (1011 overloaded)", "the connection to the voice server
  // broke: ...", "the voice server did not answer in 15 seconds".
  std::string reason;
  // The close code, when the server closed the connection.
  std::optional<std::uint16_t> closeCode;
  friend bool operator==(const VoiceConnectionLoss&, const VoiceConnectionLoss&) = default;
};

class VoiceSessionStatus {
 public:
  template <typename T>
  using Value = runtime::CurrentValueSubject<T>;

  // The last audio set-up failure; none once audio is set up.
  Value<std::optional<ZorbSpeechError>>& audioSetupError() { return audioSetupError_; }
  // The session is ready for conversation (after its first "session.updated").
  Value<bool>& isConnected() { return isConnected_; }
  // Set once the running session's connection has ended; cleared by a start.
  Value<std::optional<VoiceConnectionLoss>>& connectionLost() { return connectionLost_; }
  // A connection is being prepared.
  Value<bool>& isLoading() { return isLoading_; }
  // The measured latency is poor.
  Value<bool>& isPoorConnection() { return isPoorConnection_; }
  // The network monitor's reachability.
  Value<bool>& hasInternet() { return hasInternet_; }
  // The server refused the session: for capacity, for the rate limit.
  Value<bool>& serversAtCapacitySubject() { return serversAtCapacitySubject_; }
  Value<bool>& rateLimitedSubject() { return rateLimitedSubject_; }
  // An audio interruption hit the running session.
  Value<bool>& mediaInterruptedSubject() { return mediaInterruptedSubject_; }
  // Suggestions after the last reply.
  Value<std::vector<std::shared_ptr<FollowUpSuggestion>>>& followUpSuggestions() { return followUpSuggestions_; }
  // The last reply finished playing.
  Value<bool>& playbackDone() { return playbackDone_; }
  // Companions are available.
  Value<bool>& enableAvatars() { return enableAvatars_; }
  // A detected-object box to draw.
  runtime::PassthroughSubject<UnitRect>& drawBoundingBox() { return drawBoundingBox_; }

 private:
  Value<std::optional<ZorbSpeechError>> audioSetupError_{std::nullopt};
  Value<bool> isConnected_{false};
  Value<std::optional<VoiceConnectionLoss>> connectionLost_{std::nullopt};
  Value<bool> isLoading_{false};
  Value<bool> isPoorConnection_{false};
  Value<bool> hasInternet_{false};
  Value<bool> serversAtCapacitySubject_{false};
  Value<bool> rateLimitedSubject_{false};
  Value<bool> mediaInterruptedSubject_{false};
  Value<std::vector<std::shared_ptr<FollowUpSuggestion>>> followUpSuggestions_{{}};
  Value<bool> playbackDone_{false};
  Value<bool> enableAvatars_{true};
  runtime::PassthroughSubject<UnitRect> drawBoundingBox_;
};

}  // namespace zorb::voice
