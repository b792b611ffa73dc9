/*
 * Runs a character session: it starts the games that fit the selected character, routes game and
 * engine events, and times the reaction to a user's turn or silence. start() clears the message
 * store, starts the games and only then subscribes to events; stop() detaches the events first and
 * then stops the games. Game events come through one channel shared with the starter controller
 * and end in a session update or a call on the environment game. Delayed work is held in task
 * members, and a newer turn or timer replaces the pending one. All of it relies on the UI thread.
 */
#include "app/companions/characters/character_controller.h"

#include <charconv>
#include <iostream>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/chat/user/user_manager.h"
#include "platform/foundation/json_text.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

using namespace std::chrono_literals;

CharacterController::CharacterController(Dependencies deps, CharacterGames games,
                                         std::shared_ptr<GameEventChannel> channel)
    : deps_(std::move(deps)), games_(std::move(games)), channel_(std::move(channel)) {
  // A missing channel is created before the starter's dependencies are filled in, so the
  // controller and the starter end up on the same one.
  if (!channel_) channel_ = std::make_shared<GameEventChannel>();
  if (deps_.messagesStore) messagesStore_ = deps_.messagesStore;
  StarterController::Dependencies starter;
  starter.loop = deps_.loop;
  starter.voice = deps_.voice;
  starter.avatarViewModel = deps_.avatarViewModel;
  starter.gameEvents = channel_;
  starter.defaults = deps_.defaults;
  starter.now = deps_.now;
  starter.currentHour = deps_.currentHour;
  starter.random = deps_.random;
  starter.print = deps_.print;
  starter.sceneWaitLimit = deps_.sceneWaitLimit;
  starterController_ = std::make_shared<StarterController>(std::move(starter));
}

// The alive flag is cleared first, so a channel callback that still runs sees it and does nothing.
// The starter is detached because a running intro shares ownership and may outlive the controller.
CharacterController::~CharacterController() {
  *alive_ = false;
  channel_->detach();
  introTask_ = {};
  starterController_->detach();
}

void CharacterController::print(std::string_view line) const {
  if (deps_.print) {
    deps_.print(line);
  } else {
    std::cerr << line << '\n';
  }
}

std::string CharacterController::selectedId() const {
  return deps_.avatarViewModel ? deps_.avatarViewModel->selectedCompanionId() : "none";
}

void CharacterController::spawnDetached(runtime::Task<void> task) {
  if (!deps_.loop) return;
  // Finished handles are dropped on each call, so the list holds running tasks instead of growing
  // with every spawn.
  std::erase_if(sceneTasks_, [](const auto& h) { return h.isDone(); });
  sceneTasks_.push_back(runtime::spawn(*deps_.loop, std::move(task)));
}

// ---- Start and stop -------------------------------------------------------------------

void CharacterController::start() {
  ZORB_ASSERT_UI_THREAD();
  // A repeated start changes nothing, so the message store is not cleared and the intro not
  // replayed in the middle of a session.
  if (isRunning_) return;
  isRunning_ = true;
  messagesStore_->clear();
  introTask_ = {};
  if (games_.environmentGame) games_.environmentGame->start();
  if (games_.outfitGame) games_.outfitGame->start();
  std::string id = selectedId();
  // Games of other characters are stopped as well as not started: with "domric" selected, both
  // domric games start and the mirel and pelko games are told to stop.
  auto run = [](const auto& game, bool on) {
    if (!game) return;
    if (on) {
      game->start();
    } else {
      game->stop();
    }
  };
  run(games_.mirelAvatarGame, id == "mirel");
  run(games_.mirelRomanceGame, id == "mirel");
  run(games_.domricAvatarGame, id == "domric");
  run(games_.domricRomanceGame, id == "domric");
  run(games_.pelkoAvatarGame, id == "tolbek" || id == "bad_tolbek");
  if (!skipNextIntro && deps_.loop) introTask_ = runtime::spawn(*deps_.loop, intro(starterController_));
  // The skip applies to one start only. It is reset whether or not an intro would have run.
  skipNextIntro = false;
  subscribeToGameEvents();
  subscribeToRenderingEvents();
  // The stored scene is requested last, when both subscriptions have been set up, so events that
  // follow from it can find a handler.
  if (games_.outfitGame) games_.outfitGame->requestStoredScene();
}

void CharacterController::stop() {
  ZORB_ASSERT_UI_THREAD();
  if (!isRunning_) return;
  isRunning_ = false;
  // Events are cut off before the games stop, so a late request cannot set a stopped game going
  // again.
  channel_->detach();
  gameEventsSubscribed_ = false;
  renderingEventsSubscription_ = {};
  longTimeNoSpeakTask_ = {};
  introTask_ = {};
  messagesStore_->clear();
  userTextAppendTask_ = {};
  for (const auto& game : std::initializer_list<Game*>{games_.mirelRomanceGame.get(), games_.domricRomanceGame.get(),
                                                       games_.domricAvatarGame.get(), games_.mirelAvatarGame.get(),
                                                       games_.pelkoAvatarGame.get(), games_.environmentGame.get(),
                                                       games_.outfitGame.get()}) {
    if (game) game->stop();
  }
}

// Holds the starter itself: the controller may go before a cancelled opening ends.
runtime::Task<void> CharacterController::intro(std::shared_ptr<StarterController> starter) {
  if (starter) co_await starter->startIntro();
}

// Delivers only the opening line rather than the whole intro, and the caller waits until it is
// done.
runtime::Task<void> CharacterController::replayIntro() {
  ZORB_ASSERT_UI_THREAD();
  if (starterController_) co_await starterController_->deliverOpeningLine(false);
}

// ---- Event loops -----------------------------------------------------------------------

void CharacterController::subscribeToGameEvents() {
  if (!deps_.loop) return;
  // The callback holds the flag weakly and checks it on each event. Only behind that check may it
  // use the captured this.
  std::weak_ptr<bool> alive = alive_;
  channel_->attach(*deps_.loop, [this, alive](const GameEvents& event) {
    if (auto guard = alive.lock(); guard && *guard) handleGameEvent(event);
  });
  gameEventsSubscribed_ = true;
}

void CharacterController::handleGameEvent(const GameEvents& event) {
  // State changes are handled before the environment game is looked up, so the session update goes
  // out even when there is no such game.
  if (std::holds_alternative<game_event::OnStateChange>(event)) {
    sendSessionUpdate();
    return;
  }
  EnvironmentGameControl* environment = games_.environmentGame.get();
  if (!environment) return;
  // Everything that is not a state change is taken to be a user request; std::get would throw for
  // a third kind of event.
  const UserRequest& request = std::get<game_event::OnUserRequest>(event).request;
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, user_request::GenerateBg>) {
          environment->generateBackground(r.description);
        } else if constexpr (std::is_same_v<R, user_request::GenerateMusic>) {
          environment->startMusicGeneration(r.description);
        } else if constexpr (std::is_same_v<R, user_request::ShowBackground>) {
          environment->showBackground(r.index);
        } else if constexpr (std::is_same_v<R, user_request::GenerateNewAmbientTrack>) {
          // A new track reuses the prompt of the current one, so there must have been one. The
          // playing music is faded to 0 first, as the new track only arrives after a download.
          if (std::optional<std::string> prompt = environment->currentAmbientSoundPrompt()) {
            if (deps_.voice) {
              deps_.voice->fadeMusic(0, 0.5);
              deps_.voice->fadeAmbientMusic(0, 0.5);
            }
            environment->startMusicGeneration(*prompt);
          } else {
            print("No ambient sound prompt available to regenerate music.");
          }
        } else if constexpr (std::is_same_v<R, user_request::HideBackground>) {
          environment->hideBackground();
        } else if constexpr (std::is_same_v<R, user_request::StartMusic>) {
          environment->startMusic();
        } else {
          // The last branch catches the remaining request type. A type added to the variant
          // without a branch of its own would stop the music.
          environment->stopMusic();
        }
      },
      request);
}

void CharacterController::subscribeToRenderingEvents() {
  // The old subscription is dropped even when no engine is available, so no loop keeps listening
  // to a previous engine.
  renderingEventsSubscription_ = {};
  RenderingEngineManager* engine = deps_.avatarViewModel ? deps_.avatarViewModel->engine() : nullptr;
  if (!engine || !deps_.loop) return;
  renderingEventsSubscription_ = runtime::spawn(*deps_.loop, renderingEventLoop(engine->eventsStream()));
}

runtime::Task<void> CharacterController::renderingEventLoop(runtime::AsyncStream<EngineEvents> events) {
  // The loop ends when the stream has no further event. Events other than a finger snap are
  // skipped, and a missing sound file just means no sound.
  while (auto event = co_await events.next()) {
    const auto* animation = std::get_if<engine_event::AnimationEvent>(&*event);
    if (!animation || animation->eventName != "onFingersSnap") continue;
    std::optional<std::filesystem::path> sound =
        deps_.bundleResource ? deps_.bundleResource("finger_snap.mp3") : std::nullopt;
    if (sound && deps_.voice) deps_.voice->playSoundEffect(*sound);
  }
}

// ---- Turns, silence and tool calls ------------------------------------------------------------

void CharacterController::scheduleUserTextAppend(const std::string& text) {
  ZORB_ASSERT_UI_THREAD();
  // Text that arrives while an earlier one is still waiting replaces it, so only the latest is
  // stored and acted on.
  userTextAppendTask_ = {};
  if (deps_.loop) userTextAppendTask_ = runtime::spawn(*deps_.loop, userTurn(text));
}

runtime::Task<void> CharacterController::userTurn(std::string text) {
  if (auto slept = co_await runtime::sleep(kUserTurnDelay); !slept) co_return;
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  // The turn is stored before the actions are detected, so the message list already contains it
  // when the games are asked.
  messagesStore_->append({"user", text});
  detectActionsForTurn();
}

void CharacterController::detectActionsForTurn() {
  ZORB_ASSERT_UI_THREAD();
  // The romance and outfit games are not asked here. The cast gives the list one element type, and
  // null or stopped games are skipped.
  for (Game* game : {static_cast<Game*>(games_.environmentGame.get()), games_.mirelAvatarGame.get(),
                     games_.domricAvatarGame.get(), games_.pelkoAvatarGame.get()}) {
    if (game && game->isRunning()) game->detectActions();
  }
  // One update is sent after all the games have been asked, rather than one for each.
  sendSessionUpdate();
}

void CharacterController::restartSilenceTimer() {
  ZORB_ASSERT_UI_THREAD();
  longTimeNoSpeakTask_ = {};
  if (deps_.loop) longTimeNoSpeakTask_ = runtime::spawn(*deps_.loop, silenceFollowUp());
}

// After the silence delay it checks once a second until playback has finished and the user is not
// speaking. It then sends a single follow-up and ends; another one needs restartSilenceTimer.
runtime::Task<void> CharacterController::silenceFollowUp() {
  if (auto slept = co_await runtime::sleep(kSilenceDelay); !slept) co_return;
  for (;;) {
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    if (deps_.voice && deps_.voice->playbackDone() && !isUserSpeaking) {
      sendFollowUp();
      co_return;
    }
    if (auto slept = co_await runtime::sleep(1s); !slept) co_return;
  }
}

void CharacterController::sendFollowUp() {
  AvatarViewModel* model = deps_.avatarViewModel;
  if (!model || !model->config || !deps_.voice) return;
  const AvatarPrompt* prompt = model->config->prompt(selectedId());
  if (!prompt || !prompt->silenceFollowups || prompt->silenceFollowups->empty()) return;
  const std::vector<std::string>& lines = *prompt->silenceFollowups;
  std::size_t index = 0;
  if (lines.size() > 1) {
    if (deps_.random) {
      // The supplied generator is clamped to the last line: with 3 lines, a result of 3 becomes
      // index 2.
      index = std::min(deps_.random(lines.size()), lines.size() - 1);
    } else {
      static thread_local std::mt19937_64 engine{std::random_device{}()};
      index = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(engine);
    }
  }
  deps_.voice->sendUserTextItem(lines[index]);
}

// Accepts a whole signed number and turns everything else into 0, meaning no change: "+5" gives 5,
// "-3" gives -3, while "5 points", an empty text or a value too large for 64 bits gives 0.
std::int64_t CharacterController::parseRomanceMeterChange(std::string_view text) {
  if (text.empty()) return 0;
  if (text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus is removed by hand. Without this test
    // "+-3" would then be read as -3.
    if (text.empty() || text.front() == '-') return 0;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

void CharacterController::handleRealtimeFunctionCall(const std::string& arguments) {
  ZORB_ASSERT_UI_THREAD();
  for (RomanceMeterGame* game : {games_.mirelRomanceGame.get(), games_.domricRomanceGame.get()}) {
    if (!game || !game->isRunning()) continue;
    nlohmann::json value = foundation::parsePlainJsonOrDiscarded(arguments);
    if (value.is_discarded() || !value.is_object()) continue;
    auto change = value.find("romance_meter_change");
    // The change has to come as text: {"romance_meter_change": "+2"} adds to the meter of a
    // running game, while the bare number 2 is ignored.
    if (change == value.end() || !change->is_string()) continue;
    game->applyRomanceMeterChange(parseRomanceMeterChange(change->get<std::string>()));
  }
}

void CharacterController::cancelEnvironmentGeneration() {
  ZORB_ASSERT_UI_THREAD();
  // This does not depend on the controller running, and without an environment game there is
  // nothing to cancel.
  if (games_.environmentGame) games_.environmentGame->cancelEnvironmentGeneration();
}

}  // namespace zorb::companions
