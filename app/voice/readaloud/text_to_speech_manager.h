// TextToSpeechManager: serves read-aloud requests for replies. It keeps two
// small caches of cores by response id (streams in progress, and complete
// WAV files), decides which core serves a request, runs the backend's
// read-response stream into a new streaming core, turns each finished stream
// into a WAV core, and publishes the current player.
//
// A repeat request for a reply whose stream has finished plays the cached
// WAV core and makes no backend call; one whose stream is still running
// reuses that core, paused and rewound.
//
// Threading: lives on the main loop; the cores are pinned to it as well.
// Ownership: owns its caches and the tasks that read streams; the backend,
// engine factory, audio session and settings store are borrowed or shared.
//
//   TextToSpeechManager manager(loop, services);
//   manager.player("resp_1", [](auto player) { player->play(); player->isOpen.send(true); });
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/voice/readaloud/text_to_speech_player.h"
#include "app/voice/readaloud/text_to_speech_streaming_core.h"
#include "app/voice/readaloud/text_to_speech_wav_core.h"
#include "platform/runtime/task_handle.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::voice {

class TextToSpeechManager {
 public:
  struct Services {
    std::shared_ptr<backend::ZorbBackendProtocol> backend;
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    audio::AudioSession* audioSession = nullptr;
    foundation::UserDefaults* defaults = nullptr;
  };
  static constexpr std::size_t kCacheLimit = 5;

  TextToSpeechManager(runtime::MainLoop& mainLoop, Services services);
  ~TextToSpeechManager();
  TextToSpeechManager(const TextToSpeechManager&) = delete;
  TextToSpeechManager& operator=(const TextToSpeechManager&) = delete;

  // The read-aloud bar publishes its height here; the manager never writes it.
  runtime::CurrentValueSubject<double> textToSpeechBarHeight{0.0};
  runtime::CurrentValueSubject<std::shared_ptr<TextToSpeechPlayer>> currentPlayer{nullptr};

  using PlayerCompletion = std::function<void(std::shared_ptr<TextToSpeechPlayer>)>;
  // A new player for the reply, attached to its core, now the current one;
  // `done` gets it at once for a new stream, or once a cached core has faded
  // out and been rewound.
  void player(const std::string& responseID, PlayerCompletion done);
  // Pauses and detaches the current player, closes it and publishes none.
  void closeCurrentPlayer();

  bool hasStreamCore(const std::string& responseID) const;
  bool hasWAVCore(const std::string& responseID) const;

  // A WAV file around raw PCM bytes (little-endian header; odd data padded).
  static std::string makeWAVData(const std::string& pcm, std::uint32_t sampleRate, std::uint16_t channels,
                                 std::uint16_t bitsPerSample);

 private:
  template <class Core>
  struct Cache {
    std::list<std::pair<std::string, std::shared_ptr<Core>>> entries;  // most recent first
    std::shared_ptr<Core> find(const std::string& id);
    void put(const std::string& id, std::shared_ptr<Core> core);
    void remove(const std::string& id);
  };

  void attach(const std::shared_ptr<TextToSpeechCore>& core, TextToSpeechPlayer& player);
  void readResponse(const std::string& responseID, const std::shared_ptr<TextToSpeechStreamingCore>& core);
  void handleFullData(const std::string& responseID, std::optional<std::string> data);
  void detachCurrent();
  void publish(const std::shared_ptr<TextToSpeechCore>& core, const std::string& responseID, PlayerCompletion done);

  runtime::MainLoop& loop_;
  Services services_;
  Cache<TextToSpeechStreamingCore> streamCoreCache_;
  Cache<TextToSpeechWAVCore> wavCoreCache_;
  std::vector<runtime::TaskHandle<void>> readers_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
