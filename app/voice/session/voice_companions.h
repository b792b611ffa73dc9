// VoiceCompanions: what the voice session needs of the companion (3D
// character) objects: the speech animation, the clip recorder and the
// character's conversation controller. The app builds them above the voice
// layer and hands a factory in; the session builds them once, when
// companions first become available, and never tears them down.
//
// Threading: main loop. Ownership: owned by the voice session once built.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/voice/audio/speech_animation_pipeline.h"
#include "app/voice/realtime/realtime_session.h"

namespace zorb::voice {

class VoiceCompanions {
 public:
  virtual ~VoiceCompanions() = default;

  // Speech animation.
  virtual void interruptSpeech() = 0;
  virtual void finishSpeech(const std::string& responseId) = 0;
  // The character's speech-to-animation pipeline: a selected companion's
  // reply audio goes through it to the character (and the clip recorder)
  // and plays as it releases it. None: the reply plays as plain speech.
  virtual SpeechAnimationPipeline* speechAnimation() { return nullptr; }

  // The character's conversation.
  virtual void startCharacter() = 0;
  virtual void stopCharacter() = 0;
  // The character's session configuration (voice, instructions, tools).
  virtual RealtimeSession voiceSessionConfiguration() = 0;
  virtual void setUserSpeaking(bool speaking) = 0;
  virtual void restartSilenceTimer() = 0;
  virtual void scheduleUserTextAppend(const std::string& text) = 0;
  virtual void appendAssistantText(const std::string& delta) = 0;
  // A tool call's arguments (UTF-8 text).
  virtual void handleFunctionCall(const std::string& arguments) = 0;
  virtual void setSkipNextIntro(bool skip) = 0;

  // The clip recorder: the user's microphone track and the share mode.
  virtual void recordUserAudio(const std::string& bytes) = 0;
  virtual void recordSilentFrames(std::size_t count) = 0;
  virtual bool isInShareMode() const = 0;
  virtual bool isEngineViewReady() const = 0;
  // Turns the recorder to share mode; `done` gets the failure, if any.
  virtual void enterShareMode(std::function<void(std::optional<std::string> error)> done) = 0;
};

}  // namespace zorb::voice
