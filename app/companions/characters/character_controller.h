// CharacterController: runs a companion call. It starts the games that fit
// the selected companion and stops the others, consumes the games' events
// (a state change sends a new session update; a scene request drives the
// environment game), adds each user turn to the shared transcript 2 s after
// it was transcribed and then runs the games' action detection, keeps the
// realtime session's configuration current (the companion's voice prompt
// with the games' ability and status lines, its voice and the relationship
// tool), passes the voice model's relationship tool calls to the running
// romance game, plays a sound when the character snaps its fingers, and
// makes the companion speak again after 20 s of silence.
//
// Every scheduling operation cancels its previous task first, so at most one
// task of each kind runs. `start()` and `stop()` are idempotent.
//
// Lives on the main loop: every operation is called there, the game events
// are consumed there (the serial context that guards its fields), and its
// tasks run there. Borrows its collaborators; owns its games, the transcript
// and the starter.
//   CharacterController controller(deps, std::move(games));
//   controller.start();
//   voice.session = controller.makeVoiceSessionConfiguration();
//   controller.scheduleUserTextAppend("Spin for me");
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_games.h"
#include "app/companions/characters/character_voice_session.h"
#include "app/companions/characters/game.h"
#include "app/companions/characters/messages_store.h"
#include "app/companions/characters/starter_controller.h"
#include "app/voice/realtime/realtime_session.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

class CharacterController {
 public:
  struct Dependencies {
    runtime::MainLoop* loop = nullptr;
    AvatarViewModel* avatarViewModel = nullptr;
    CharacterVoiceSession* voice = nullptr;
    foundation::UserDefaults* defaults = nullptr;
    // The app bundle's resource of a name ("finger_snap.mp3"); none when missing.
    std::function<std::optional<std::filesystem::path>(const std::string& name)> bundleResource;
    // A uniform index below the bound; the system's random source when empty.
    std::function<std::size_t(std::size_t bound)> random;
    // Diagnostic lines; standard error when empty.
    std::function<void(std::string_view)> print;
    // The starter's clock, calendar and scene-wait bound.
    std::function<double()> now;
    std::function<int()> currentHour;
    std::chrono::milliseconds sceneWaitLimit{std::chrono::seconds(15)};
    // The transcript shared with the games; a new one when none.
    std::shared_ptr<MessagesStore> messagesStore;
  };

  static constexpr const char* VOICE_PROMPT = "You are Zorb, a smart and helpful AI assistant created by Orda.";
  static constexpr std::chrono::milliseconds kUserTurnDelay{2000};
  static constexpr std::chrono::milliseconds kSilenceDelay{20000};

  // `games` may hold the shared channel's producers; the controller takes
  // them as they are (empty slots stay empty).
  CharacterController(Dependencies deps, CharacterGames games, std::shared_ptr<GameEventChannel> channel);
  ~CharacterController();
  CharacterController(const CharacterController&) = delete;
  CharacterController& operator=(const CharacterController&) = delete;

  void start();
  void stop();
  void scheduleUserTextAppend(const std::string& text);
  void detectActionsForTurn();
  void restartSilenceTimer();
  void handleRealtimeFunctionCall(const std::string& arguments);
  void cancelEnvironmentGeneration();
  runtime::Task<void> replayIntro();

  // The companion voice prompt and session configuration.
  voice::RealtimeSession makeVoiceSessionConfiguration() const;
  void sendSessionUpdate();
  std::string mirelVoicePrompt(bool forText) const;
  std::string pelkoVoicePrompt(bool forText) const;
  std::string badPelkoVoicePrompt(bool forText) const;
  std::string domricVoicePrompt(bool forText) const;
  std::optional<std::string> companionBasePrompt(std::int64_t exp, bool forText) const;
  // The prompt of the selected companion, for a call or a text chat.
  std::string selectedCompanionPrompt(bool forText) const;

  // A relationship change's text: a decimal integer with an optional sign
  // and nothing else; anything else, or a value beyond 64 bits, is 0.
  static std::int64_t parseRomanceMeterChange(std::string_view text);

  bool isRunning() const { return isRunning_; }
  bool skipNextIntro = false;
  bool isUserSpeaking = false;
  MessagesStore& messagesStore() { return *messagesStore_; }
  const std::shared_ptr<MessagesStore>& sharedMessagesStore() const { return messagesStore_; }
  const std::shared_ptr<GameEventChannel>& gameEvents() const { return channel_; }
  StarterController& starterController() { return *starterController_; }
  const CharacterGames& games() const { return games_; }
  bool hasIntroTask() const { return introTask_.isValid() && !introTask_.isDone(); }
  bool hasSilenceTask() const { return longTimeNoSpeakTask_.isValid() && !longTimeNoSpeakTask_.isDone(); }

 private:
  std::string assemble(std::string base, std::initializer_list<const Game*> games,
                       const std::optional<std::string>& voiceTone) const;
  std::string basePromptOf(const char* avatarId, bool forText) const;
  std::int64_t experience(bool mirel) const;
  void handleGameEvent(const GameEvents& event);
  void subscribeToGameEvents();
  void subscribeToRenderingEvents();
  runtime::Task<void> renderingEventLoop(runtime::AsyncStream<EngineEvents> events);
  runtime::Task<void> userTurn(std::string text);
  runtime::Task<void> silenceFollowUp();
  static runtime::Task<void> intro(std::shared_ptr<StarterController> starter);
  void sendFollowUp();
  void print(std::string_view line) const;
  std::string selectedId() const;
  void spawnDetached(runtime::Task<void> task);

  Dependencies deps_;
  CharacterGames games_;
  std::shared_ptr<GameEventChannel> channel_;
  std::shared_ptr<MessagesStore> messagesStore_ = std::make_shared<MessagesStore>();
  std::shared_ptr<StarterController> starterController_;
  bool isRunning_ = false;
  bool gameEventsSubscribed_ = false;
  runtime::TaskHandle<void> renderingEventsSubscription_;
  runtime::TaskHandle<void> userTextAppendTask_;
  runtime::TaskHandle<void> introTask_;
  runtime::TaskHandle<void> longTimeNoSpeakTask_;
  std::vector<runtime::TaskHandle<void>> sceneTasks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
