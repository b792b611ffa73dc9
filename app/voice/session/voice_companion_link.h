// VoiceCompanionLink: the voice session's side of the companions (3D
// characters): whether they are available (the gate "ios_avatars_enabled";
// available before the first feature-flag update since install), the
// companion objects built once when they first are, the cut scene that
// holds the microphone back, the companion's transcript, and the switch
// to the clip recorder's share mode.
//
// Threading: main loop only. Ownership: owns the companion objects once
// built (never torn down); borrows the context, the audio (the speech
// animation goes to its synthesizer) and the conversation.
//
//   if (VoiceCompanions* companions = link.companions()) companions->startCharacter();
//   link.switchToCaptureMode();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/voice/session/voice_companions.h"
#include "platform/runtime/cancellable.h"

namespace zorb::voice {

class VoiceAudio;
class VoiceConversation;
class VoiceSessionContext;

class VoiceCompanionLink {
 public:
  // One message of a companion conversation in its wire form.
  struct CompanionMessage {
    std::string role;  // "user" or "companion"
    std::string content;
    std::int64_t timestamp = 0;  // milliseconds since 1970
    friend bool operator==(const CompanionMessage&, const CompanionMessage&) = default;
  };
  struct Hooks {
    // Stops the reply being played, and ends the session.
    std::function<void()> interruptAssistantTurn;
    std::function<void()> endSession;
  };

  VoiceCompanionLink(VoiceSessionContext& context, VoiceAudio& audio, const VoiceConversation& conversation,
                     Hooks hooks);
  ~VoiceCompanionLink();
  VoiceCompanionLink(const VoiceCompanionLink&) = delete;
  VoiceCompanionLink& operator=(const VoiceCompanionLink&) = delete;

  // The companion objects; none until built.
  VoiceCompanions* companions() const { return companions_.get(); }
  // Publishes the availability and builds the objects when companions are
  // available and none exist yet.
  void configureAvatars();
  bool hasFirstConfigurationUpdate() const;
  // Ends a companion call and turns the clip recorder to share mode; the
  // share sheet shows once it is. Does nothing without companion objects,
  // in share mode already or before the engine's view is ready.
  void switchToCaptureMode();
  // The session's messages as the companion's conversation.
  std::vector<CompanionMessage> companionTranscript() const;
  // While a companion cut scene plays, the microphone's audio is recorded
  // for the clip but not sent.
  bool isCutScenePlaying() const { return isCutScenePlaying_; }
  void setCutScenePlaying(bool playing) { isCutScenePlaying_ = playing; }

 private:
  VoiceSessionContext& context_;
  VoiceAudio& audio_;
  const VoiceConversation& conversation_;
  Hooks hooks_;
  std::unique_ptr<VoiceCompanions> companions_;
  bool firstConfigurationUpdate_ = false;  // without a settings store
  bool isCutScenePlaying_ = false;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::voice
