// StarterController: what the companion says first when a call opens, and
// when. It picks a first-meeting starter, a custom persona's greeting, the
// opening of a notification follow-up, a returner line, a returner scene or
// a returner assembled from a template; waits until the companion's scene is
// loaded and the voice session connected; then sends the line as user text
// (the companion answers it aloud), asks for a matching background and
// music on the game channel and, for Mirel, plays a short animation.
//
// While the opening runs the microphone is held back (the session's
// cut-scene flag). The wait for the scene and the connection is bounded
// (`sceneWaitLimit`): at the bound the flag is cleared and the opening line
// skipped, so a scene that never loads does not silence the user.
//
// Remembered per companion in the key-value store: "triggeredStarters"
// (bool), "lastGeneratedReturner" and "lastReturnerSelection" ({"index",
// "timestamp"}). A stored dictionary holding values of other types reads as
// empty and is replaced whole on the next write.
//
// Lives on the main loop; its operations run in the caller's task and end
// at their next wait when it is cancelled. Borrows everything it is given.
//   StarterController starter(deps);
//   co_await starter.startIntro();
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_voice_session.h"
#include "app/companions/characters/game.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

class StarterController {
 public:
  struct Dependencies {
    runtime::MainLoop* loop = nullptr;
    CharacterVoiceSession* voice = nullptr;
    AvatarViewModel* avatarViewModel = nullptr;
    std::shared_ptr<GameEventChannel> gameEvents;
    foundation::UserDefaults* defaults = nullptr;
    // Seconds since 1970 now; the loop's wall clock when empty.
    std::function<double()> now;
    // The local hour (0-23) now; the system's when empty.
    std::function<int()> currentHour;
    // A uniform index below the bound (> 0); the system's random source when empty.
    std::function<std::size_t(std::size_t bound)> random;
    // Diagnostic lines; standard error when empty.
    std::function<void(std::string_view)> print;
    // How long the opening waits for the scene and the connection.
    std::chrono::milliseconds sceneWaitLimit{std::chrono::seconds(15)};
  };

  static constexpr const char* kTriggeredStartersKey = "triggeredStarters";
  static constexpr const char* kLastGeneratedReturnerKey = "lastGeneratedReturner";
  static constexpr const char* kLastReturnerSelectionKey = "lastReturnerSelection";

  explicit StarterController(Dependencies deps);
  // Lets go of the session and the model: an opening still ending after its
  // owner is gone touches neither.
  void detach();

  runtime::Task<void> startIntro();
  runtime::Task<void> deliverOpeningLine(bool isSessionStart);
  runtime::Task<void> sayStarter(std::string text, bool isSessionStart);
  runtime::Task<void> sayLine(std::string text, bool isSessionStart);
  runtime::Task<void> sayGeneratedReturner(ReturnerGeneratorConfig config);
  runtime::Task<void> sayReturnerScene(std::vector<AvatarReturnerScene> scenes);

  bool hasTriggeredStarter(const std::string& companionId) const;
  void setStarterTriggered(bool triggered, const std::string& companionId);
  void resetStarterTriggered(const std::string& companionId) { setStarterTriggered(false, companionId); }

  // The greeting generator's text with its placeholders filled.
  static std::string fillTemplate(std::string text, const std::string& greeting, const std::string& verb,
                                  const std::string& object, const std::string& env, const std::string& followUp);
  // The greetings of an hour: the general ones plus the morning (6-11),
  // evening (19-22) or midnight (23, 0-5) ones.
  static std::vector<std::string> greetingsForHour(const ReturnerGeneratorConfig& config, int hour);

 private:
  struct Sticky {
    std::int64_t index;
    double timestamp;
  };
  runtime::Task<void> say(std::string text, bool isSessionStart, std::int32_t animation,
                          std::chrono::milliseconds after);
  std::size_t pick(std::size_t count) const;
  double now() const;
  int hour() const;
  bool isMirel() const;
  void deliver(const std::string& text);
  void yieldRequest(UserRequest request);
  std::optional<Sticky> readSticky(const char* key, const std::string& companionId) const;
  void writeSticky(const char* key, const std::string& companionId, std::int64_t index);
  std::size_t stickyChoice(const char* key, const std::string& companionId, const std::vector<std::size_t>& candidates,
                           std::size_t bound);

  Dependencies deps_;
  std::vector<runtime::TaskHandle<void>> commands_;
};

}  // namespace zorb::companions
