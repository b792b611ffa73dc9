// VoiceSessionSettings: the session's configuration as the server gets it:
// the voice-mode configuration (voices, personalities, the address), the
// full "session.update" every connection sends (voice, instructions with
// the personality's prompt, the user's first name and the time of day,
// search, vision, object boxes, speed, advanced listening; a selected
// companion's own configuration instead), the partial updates when a
// stored setting changes, and the personalities offered and chosen.
//
// A change of the stored speed or voice stops the reply being played and
// sends the new value; a change of advanced listening sends it. The
// instructions carry the user's name: only their length is logged.
//
// Threading: main loop only (stored-setting changes are handled on the next
// loop turn). Ownership: `VoiceManager` owns one; it borrows the context,
// the connection, the audio, the reply and the companions.
//
//   settings.changePersonality(settings.availablePersonalities().front());
//   RealtimeSession s = settings.buildRealtimeSession(false);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/voice/realtime/realtime_session.h"
#include "platform/runtime/cancellable.h"

namespace zorb::voice {

class VoiceAudio;
class VoiceCompanionLink;
class VoiceConnection;
class VoiceReplyPlayback;
class VoiceSessionContext;

class VoiceSessionSettings {
 public:
  struct Hooks {
    // Stops the reply being played.
    std::function<void()> interruptAssistantTurn;
  };

  VoiceSessionSettings(VoiceSessionContext& context, VoiceConnection& connection, VoiceAudio& audio,
                       VoiceReplyPlayback& reply, VoiceCompanionLink& companions, Hooks hooks);
  ~VoiceSessionSettings();
  VoiceSessionSettings(const VoiceSessionSettings&) = delete;
  VoiceSessionSettings& operator=(const VoiceSessionSettings&) = delete;

  // The voice-mode configuration, read at creation and after every session.
  const models::VoiceModeConfig& config() const { return config_; }
  void reloadConfig();

  // The full configuration; `keepContext` asks the server to keep the
  // conversation's context. Starts (or stops) a companion's character.
  RealtimeSession buildRealtimeSession(bool keepContext) const;
  // "You are speaking with <first name>. ..."; none without a name.
  std::optional<std::string> speakingWithSentence() const;
  // Sends the full configuration; nothing without a socket (the connection
  // sends its own when it opens).
  void sendSessionUpdate();
  // Sends the fields set in `session`, the context not kept.
  void sendPartialUpdate(RealtimeSession session);
  // The user's stored speed; 1.0 while the key is absent (a fresh install)
  // or holds no positive number, as the user manager reads it.
  double storedVoiceSpeed() const;

  // The configuration's personalities, "romantic" second.
  std::vector<models::VoicePersonality> availablePersonalities() const;
  // Stores the choice, stops the speech and sends the new configuration.
  void changePersonality(const models::VoicePersonality& personality);

 private:
  void setUpSubscriptions();
  void applyVoiceSpeed(double speed);
  void applyAdvancedListening(bool enabled);

  VoiceSessionContext& context_;
  VoiceConnection& connection_;
  VoiceAudio& audio_;
  VoiceReplyPlayback& reply_;
  VoiceCompanionLink& companions_;
  Hooks hooks_;
  models::VoiceModeConfig config_;
  runtime::CancellableSet cancellables_;
};

// One sentence about the local hour: night (0-4), early morning (5-8),
// nothing during the day (9-21), evening (22, 23).
std::string timeOfDaySentence(int hour);

}  // namespace zorb::voice
