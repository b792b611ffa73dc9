// The two services the app's chat toolbar holds (its view model's read-aloud
// manager and typeahead manager), made over the session's backend:
//
// - AppReadAloud is the chat screen's one read-aloud manager, over the
//   speech work's manager, which streams a reply's speech from the backend,
//   caches it and plays it on an audio engine. The toolbar sees it as its
//   read-aloud manager: each player is shown to the toolbar through a player
//   of the toolbar's kind that mirrors it and forwards the bar's controls
//   (play, pause, seek, speed, close). The replies' speech buttons see it as
//   theirs and get the same speech player, so a tap opens the toolbar's bar.
// - makeAppTypeaheadsManager asks the backend's suggestions (or the web
//   host's) with the configuration of the dynamic config
//   "ios_typeaheads_config".
//
// Lives on the main loop. The read-aloud manager makes the speech manager on
// first use and again when the session's backend has changed since.
//
//   auto readAloud = std::make_shared<AppReadAloud>(AppReadAloudParts{.loop = &loop, .backend = backend});
//   auto toolbar = std::make_shared<input::ToolbarViewModel>(readAloud, makeAppTypeaheadsManager({...}));
//   readAloud->read(responseID);   // the read-aloud bar opens and plays
//   replyCells.actions.textToSpeech = readAloud;   // and so does a speech button
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/conversation/cells/reply/reply_text_to_speech_manager.h"
#include "app/input/toolbar/toolbar_text_to_speech_manager.h"
#include "app/input/typeaheads_manager.h"
#include "app/telemetry/log_level.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::audio {
class AudioSession;
}
namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::foundation {
class UserDefaults;
}
namespace zorb::voice {
class TextToSpeechManager;
}

namespace zorb::root {

struct AppReadAloudParts {
  runtime::MainLoop* loop = nullptr;
  // The session's current backend; none: nothing can be read aloud.
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // The store of the chosen speed ("TextToSpeechSpeed"); none: not kept.
  foundation::UserDefaults* defaults = nullptr;
  // The loudspeaker the replies play on (virtual devices on the loop's clock).
  audio::VirtualAudioDevices devices;
};

class AppReadAloud final : public input::TextToSpeechManager, public conversation::TextToSpeechManager {
 public:
  explicit AppReadAloud(AppReadAloudParts parts);
  ~AppReadAloud() override;
  AppReadAloud(const AppReadAloud&) = delete;
  AppReadAloud& operator=(const AppReadAloud&) = delete;

  // The reply's speech player, made the current one (the toolbar then shows
  // it); none when there is no backend to read from.
  void player(const std::string& responseID, PlayerCompletion done) override;
  // Reads the reply aloud as its speech button does: a new player for it
  // becomes the current one, opens the read-aloud bar and plays. False when
  // there is no backend to read from.
  bool read(const std::string& responseID);
  // Closes the current player, if any.
  void close();

  // The speech manager; none before the first reading.
  voice::TextToSpeechManager* speech() const { return speech_.get(); }

 private:
  // The speech manager for the session's current backend; null without one.
  voice::TextToSpeechManager* speechForCurrentBackend();
  void follow();

  AppReadAloudParts parts_;
  std::shared_ptr<backend::ZorbBackendProtocol> backend_;
  std::shared_ptr<audio::AudioSession> session_;
  std::unique_ptr<voice::TextToSpeechManager> speech_;
  runtime::Cancellable current_;
};

struct AppTypeaheadsParts {
  // The value of the dynamic config "ios_typeaheads_config"; none when the
  // flag service has no such config (the manager's fallback applies).
  std::shared_ptr<const foundation::Json> config;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
};

std::shared_ptr<input::TypeaheadsManager> makeAppTypeaheadsManager(AppTypeaheadsParts parts);

}  // namespace zorb::root
