// TextToSpeechStreamingCore: plays a reply's read-aloud audio while it still
// streams in. Every received byte is kept, so the listener can pause, seek
// back and replay; when the stream ends the whole audio goes to the owner's
// full-data callback (which builds the WAV core for later requests).
//
// Audio (signed 16-bit little-endian PCM, 24000 Hz mono for read-aloud) is
// scheduled on a player node in whole 20-millisecond units; playback starts
// once 0.2 s is scheduled, or, once the stream has ended, with whatever is
// left when that is less, so short replies (or a short rest after a seek)
// play too. A 50-millisecond ticker reports state and position; the end of
// the audio sends `ended`. The player node's time-pitch unit applies the
// rate. An audio-session interruption pauses it while a player listens;
// a media-services reset tears it down without an error.
//
// Threading: pinned to its loop (the core's executor); every method is
// called there, and buffer completions and session notifications hop there.
// Ownership: owns its engine; borrows the loop and the audio session. The
// full-data callback runs exactly once: with all the audio at the end of the
// stream, or with none at teardown.
//
//   auto core = std::make_shared<TextToSpeechStreamingCore>(loop, services, 24000, 1, 16, onFullData);
//   core->appendAudio(chunk); core->play(); ... core->finishStream();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/voice/readaloud/text_to_speech_core.h"
#include "app/voice/readaloud/volume_fade.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class TextToSpeechStreamingCore final : public TextToSpeechCore {
 public:
  struct Services {
    // A new engine (set up again after a teardown is never needed).
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    audio::AudioSession* audioSession = nullptr;
  };
  using FullDataCallback = std::function<void(std::optional<std::string> pcm)>;

  static constexpr double kMinBufferDuration = 0.02;
  static constexpr double kPrebufferTarget = 0.2;

  TextToSpeechStreamingCore(runtime::MainLoop& loop, Services services, double sampleRate, std::uint32_t channels,
                            int bitsPerSample, FullDataCallback onFullData);
  ~TextToSpeechStreamingCore() override;

  const runtime::PassthroughSubject<TextToSpeechCoreEvent>& events() const override { return eventSubject_; }
  void play() override;
  void pause(std::function<void()> done = nullptr) override;
  void seek(double seconds) override;
  void setRate(double rate) override;
  void setConnected(bool connected) override { isConnected_ = connected; }

  // Stream input.
  void appendAudio(const std::string& chunk);
  void finishStream();
  void teardown(std::optional<Error> error);

  double duration() const;
  double scheduledSecondsAhead() const { return scheduledSecondsAhead_; }
  std::size_t accumulatedBytes() const { return accumulator_.size(); }
  bool hasTeardown() const { return hasTeardown_; }
  bool isConnected() const { return isConnected_; }
  audio::AudioPlayerNode* playerNode() const { return player_; }

 private:
  std::size_t bytesPerFrame() const { return static_cast<std::size_t>(channels_) * bitsPerSample_ / 8; }
  std::size_t frames(std::size_t bytes) const { return bytes / bytesPerFrame(); }
  void setupEngine();
  void registerObservers();
  void activateSession();
  void scheduleBuffers(bool final);
  void startPlaybackIfReady();
  void seekTo(double seconds);
  void reposition(std::size_t frame);
  void startTicker();
  void tick();
  void finishPlayback();
  void handleInterruption(audio::AudioSession::Interruption phase);
  void send(TextToSpeechCoreEvent event) const { eventSubject_.send(event); }
  template <class F>
  auto guarded(F fn) {
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    return [alive, fn = std::move(fn)](auto&&... args) mutable {
      auto token = alive.lock();
      if (token && token->load()) fn(std::forward<decltype(args)>(args)...);
    };
  }

  runtime::MainLoop& loop_;
  Services services_;
  double sampleRate_;
  std::uint32_t channels_;
  int bitsPerSample_;
  std::unique_ptr<audio::AudioEngine> engine_;
  audio::AudioPlayerNode* player_ = nullptr;
  bool sessionActivated_ = false;
  std::string fullBuffer_;
  std::string accumulator_;
  double scheduledSecondsAhead_ = 0;
  double timeBaseSeconds_ = 0;
  bool streamClosing_ = false;
  bool shouldStartAfterPrebuffer_ = false;
  bool hasTeardown_ = false;
  bool hasCalledOnFullData_ = false;
  float speed_ = 1.0f;
  bool lastIsPlaying_ = false;
  double lastTime_ = 0;
  bool isInterrupted_ = false;
  bool isConnected_ = false;
  std::uint64_t scheduleGeneration_ = 0;  // bumped by every reposition
  runtime::Cancellable interruptionObserver_;
  runtime::Cancellable resetObserver_;
  runtime::Cancellable ticker_;
  VolumeFade fade_{loop_};
  runtime::PassthroughSubject<TextToSpeechCoreEvent> eventSubject_;
  FullDataCallback onFullData_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
