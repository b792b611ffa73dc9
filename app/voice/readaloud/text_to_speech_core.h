// TextToSpeechCore: the contract between a read-aloud player and the audio
// behind it. Two cores implement it: the streaming core plays audio while it
// arrives, the WAV core plays a complete file held in memory.
//
// Threading: each core is pinned to its own executor (its loop) and is
// called there; its events are sent from there. `pause` finishes after a
// short fade and then runs `done`.
// Ownership: shared between the manager's caches and the players that use
// it (std::shared_ptr).
#pragma once

#include <functional>

#include "app/voice/readaloud/text_to_speech_core_event.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::voice {

class TextToSpeechCore {
 public:
  virtual ~TextToSpeechCore() = default;

  virtual const runtime::PassthroughSubject<TextToSpeechCoreEvent>& events() const = 0;
  virtual void play() = 0;
  virtual void pause(std::function<void()> done = nullptr) = 0;
  virtual void seek(double seconds) = 0;
  virtual void setRate(double rate) = 0;
  // A player listens (the manager's attach) or no longer does; while nobody
  // listens, audio-session interruptions are ignored.
  virtual void setConnected(bool connected) = 0;
  void disconnect() { setConnected(false); }
};

}  // namespace zorb::voice
