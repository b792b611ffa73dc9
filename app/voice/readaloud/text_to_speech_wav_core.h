// TextToSpeechWAVCore: plays a reply's complete read-aloud audio, held in
// memory as a WAV file, with a file player. The manager builds one when a
// reply's stream has ended and caches it, so later requests play at once
// without the backend.
//
// A 50-millisecond ticker reports state and position; the player's end
// sends `ended`. Seeking more than 10 ms past the end clamps and pauses. A
// teardown (a media-services reset) sends a completion but leaves the core
// usable. Interruptions are handled only while a player listens.
//
// Threading: pinned to its loop, like the streaming core.
// Ownership: owns its engine and file player; borrows the loop and session.
//
//   auto core = TextToSpeechWAVCore::make(loop, services, wavBytes);
//   if (core) core->play();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/voice/readaloud/text_to_speech_core.h"
#include "app/voice/readaloud/volume_fade.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_file_player.h"
#include "platform/audio/audio_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class TextToSpeechWAVCore final : public TextToSpeechCore {
 public:
  struct Services {
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    audio::AudioSession* audioSession = nullptr;
  };

  // None when the bytes are not a playable file.
  static std::shared_ptr<TextToSpeechWAVCore> make(runtime::MainLoop& loop, Services services,
                                                   std::span<const std::uint8_t> data);
  ~TextToSpeechWAVCore() override;

  const runtime::PassthroughSubject<TextToSpeechCoreEvent>& events() const override { return eventSubject_; }
  void play() override;
  void pause(std::function<void()> done = nullptr) override;
  void seek(double seconds) override;
  void setRate(double rate) override;
  void setConnected(bool connected) override { isConnected_ = connected; }
  void teardown(std::optional<Error> error);

  bool isConnected() const { return isConnected_; }
  audio::AudioFilePlayer& player() { return *player_; }

  TextToSpeechWAVCore(runtime::MainLoop& loop, Services services);  // use make

 private:
  void setSessionActive(bool active);
  void startTicker();
  void tick();
  void handleInterruption(audio::AudioSession::Interruption phase);
  void send(TextToSpeechCoreEvent event) const { eventSubject_.send(event); }
  std::function<void()> onLoop(std::function<void()> fn);

  runtime::MainLoop& loop_;
  Services services_;
  std::unique_ptr<audio::AudioEngine> engine_;
  std::unique_ptr<audio::AudioFilePlayer> player_;
  bool sessionActivated_ = false;
  bool isConnected_ = false;
  runtime::Cancellable ticker_;
  VolumeFade fade_{loop_};
  runtime::Cancellable interruptionObserver_;
  runtime::Cancellable resetObserver_;
  runtime::PassthroughSubject<TextToSpeechCoreEvent> eventSubject_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
