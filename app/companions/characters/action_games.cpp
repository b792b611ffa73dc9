/*
 * Runs the cycle shared by the characters' games: start() subscribes to the client's event stream
 * and looks up the prompt, detectActions() sends a request, and the reply arrives later in
 * consume(), which passes tool calls to the subclass's handleFunctionCall(). One handle,
 * animationFunctionTask_, serves both single moves and the show-all sequence, so starting one
 * replaces the other. currentActionId_ and showAllMovesInProgress_ feed moveLines() and are
 * updated before the matching state change is yielded, so a status text built in response is
 * current. start() must come before detectActions(), because only start() fills the prompt.
 */
#include "app/companions/characters/action_games.h"

#include <charconv>
#include <iostream>
#include <tuple>
#include <utility>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"

namespace zorb::companions {

using namespace std::chrono_literals;

namespace {

// Used unless the configuration carries avatarEndpoints; see detectActions().
constexpr const char* kDefaultDetectActionsPath = "/http/avatars/chat/completions?dialog=avatar_view_actions";
constexpr const char* kModelName = "zorb-3";

// The cast truncates to whole clock ticks, so fractional table entries such as 9.0333 are
// accepted.
runtime::Clock::Duration seconds(double value) {
  return std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(value));
}

std::optional<std::string> argument(const std::map<std::string, std::string>& arguments, const char* key) {
  auto it = arguments.find(key);
  if (it == arguments.end()) return std::nullopt;
  return it->second;
}

void replaceAll(std::string& text, const std::string& tag, const std::string& with) {
  // An empty tag would be found at every position and the loop would not end.
  if (tag.empty()) return;
  // The search resumes behind the inserted text, so a replacement that contains its own tag is not
  // expanded again.
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + with.size())) {
    text.replace(at, tag.size(), with);
  }
}

}  // namespace

const std::map<std::string, double>& moveDurations() {
  static const std::map<std::string, double> table{{"peek", 8.2},   {"spin_1", 5.4},     {"spin_2", 9.0333},
                                                   {"sway_1", 6.1}, {"sway_2", 3.9667},  {"tease", 11.7},
                                                   {"kiss", 6.7333}};
  return table;
}

double moveDuration(const std::string& moveId) {
  auto it = moveDurations().find(moveId);
  // Domric's "dance_1" has no entry, so it takes the 10 second default.
  return it == moveDurations().end() ? 10.0 : it->second;
}

// The whole text has to parse: "3" gives 3, "+3" gives 3, "-2" gives -2, while "3x" and a number
// too large for 64 bits give 1. Negative values are passed on, and performMove() turns them into
// zero plays.
std::int64_t parseRepeatCount(const std::map<std::string, std::string>& arguments) {
  std::optional<std::string> text = argument(arguments, "repeat_count");
  if (!text || text->empty()) return 1;
  std::string_view digits = *text;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stripped here. What
  // follows must not begin with a minus, or "+-3" would be read as -3.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') return 1;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing end with the end of the text rejects trailing characters, which from_chars alone
  // would leave unread without an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return 1;
  return value;
}

// ---- The shared machinery ----------------------------------------------------------------

AvatarActionGame::AvatarActionGame(GameServices services, std::string name)
    : services_(std::move(services)),
      name_(std::move(name)),
      zorbFunctionCaller_(std::make_unique<ZorbAPIClient>(services_.dialogue)) {}

// Both tasks run member coroutines of this object, so their handles are released while the base
// members, among them the client whose stream is being read, still exist.
AvatarActionGame::~AvatarActionGame() {
  zorbFunctionSubscription_ = {};
  animationFunctionTask_ = {};
}

void AvatarActionGame::print(const std::string& line) const {
  if (services_.print) {
    services_.print(line);
  } else {
    std::cerr << line << '\n';
  }
}

void AvatarActionGame::yield(GameEvents event) const {
  if (services_.events) services_.events->yield(std::move(event));
}

// Chooses between two separate experience counters. Without a user manager the key's own fallback
// is returned, so callers get a usable number either way.
std::int64_t AvatarActionGame::setting(bool domric) const {
  chat::UserManager* users = services_.avatarViewModel ? services_.avatarViewModel->userManager() : nullptr;
  const auto& key = domric ? chat::keys::domricRelationshipExp : chat::keys::relationshipExp;
  return users ? users->get(key) : key.fallback;
}

std::string AvatarActionGame::selectedCompanionId() const {
  return services_.avatarViewModel ? services_.avatarViewModel->selectedCompanionId() : "none";
}

void AvatarActionGame::playEffects(std::vector<std::int64_t> effects) const {
  if (services_.scene) services_.scene->playEffects(effects);
}

void AvatarActionGame::playAnimation(std::int32_t command) const {
  if (services_.scene) services_.scene->playAnimation(command);
}

const std::map<std::string, std::string>& AvatarActionGame::animationNames() const {
  static const std::map<std::string, std::string> names{
      {"spin_1", "spinning"}, {"spin_2", "spinning"}, {"sway_1", "swaying"}, {"sway_2", "swaying"},
      {"peek", "peeking"},    {"tease", "teasing"},   {"kiss", "kissing"}};
  return names;
}

// The prompt is reset before the lookup, so a restart for a companion without a prompt entry does
// not keep the text of the previous run. didStart() comes last, when the subscription and the
// prompt are in place.
void AvatarActionGame::start() {
  if (isRunning_) return;
  isRunning_ = true;
  subscribeToFunctionCalls();
  detectActionsPrompt_.reset();
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config) {
    if (const AvatarPrompt* prompt = model->config->prompt(promptAvatarId())) {
      detectActionsPrompt_ = prompt->avatarDetectActionsPrompt;
    }
  }
  didStart();
}

// The subscription is dropped before the move is interrupted, and only games with moves yield the
// "interruptMoveAction" change on stopping.
void AvatarActionGame::stop() {
  if (!isRunning_) return;
  isRunning_ = false;
  willStop();
  zorbFunctionSubscription_ = {};
  if (hasMoves()) interruptMoveAction();
}

void AvatarActionGame::subscribeToFunctionCalls() {
  zorbFunctionSubscription_ = {};
  if (services_.loop) zorbFunctionSubscription_ = runtime::spawn(*services_.loop, consume(zorbFunctionCaller_->eventsStream()));
}

// One event at a time: a tool call is handled in full before the next event.
runtime::Task<void> AvatarActionGame::consume(runtime::AsyncStream<ZorbEvents> events) {
  while (auto event = co_await events.next()) {
    // Checked after the wait, so an event that arrives once the subscription is cancelled is not
    // acted on.
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    if (auto* call = std::get_if<zorb_events::FunctionCall>(&*event)) {
      // Awaiting the handler keeps calls in order. An outfit change holds back the next event
      // until it is applied, whereas a move returns as soon as its own task is spawned.
      co_await handleFunctionCall(call->name, call->arguments);
    } else if (auto* failure = std::get_if<zorb_events::Failure>(&*event)) {
      print(name_ + " zorbError: " + describe(failure->error));
    }
  }
}

std::string AvatarActionGame::fillLockedAbilities(std::string prompt, const std::string& avatarId,
                                                  std::int64_t experience) const {
  const AvatarViewModel* model = services_.avatarViewModel;
  if (!model || !model->config) return prompt;
  if (auto abilities = model->config->lockedAbilitiesFor(avatarId)) {
    for (const AvatarLockedAbilities& entry : *abilities) {
      // Entries are applied one after another to the same string, so a tag inside text inserted by
      // an earlier entry is still replaced by a later one.
      replaceAll(prompt, entry.tag, entry.isOpen(experience) ? entry.promptAfter : entry.promptBefore);
    }
  }
  return prompt;
}

// Only sends the request; nothing is carried out here. The system message goes first, then the
// messages from the store, so the current turn has to be in the store before this is called.
void AvatarActionGame::detectActions() {
  if (!detectActionsPrompt_) {
    if (auto line = missingPromptLine()) print(*line);
    return;
  }
  ZorbRequest request;
  request.messages.push_back({"system", fillPrompt(*detectActionsPrompt_)});
  if (services_.messagesStore) {
    for (ZorbMessage& message : services_.messagesStore->recentMessages(6)) request.messages.push_back(std::move(message));
  }
  request.model = kModelName;
  request.tools = toolDefinitions();
  // tool_choice is set only along with tools, so a game that offers none sends neither.
  if (!request.tools.empty()) request.tool_choice = "auto";
  std::string path = kDefaultDetectActionsPath;
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config && model->config->avatarEndpoints) path = model->config->avatarEndpoints->avatarDetectActions;
  zorbFunctionCaller_->sendRequest(request, path, false);
}

std::string AvatarActionGame::cameraLine() const {
  if (!services_.cameraEnabled) return {};
  return services_.cameraEnabled()
             ? "- You are now on a video call with the user. Both of you can see each other.\n"
             : "- You are now on a call with the user. The user can see you, but you cant see the user. Do not stress "
               "the user to share his video.\n";
}

// The two lines are independent: during a show-all run both can appear, one for the current move
// and one for the sequence. A move id that animationNames() lacks adds no line.
std::string AvatarActionGame::moveLines() const {
  std::string text;
  if (currentActionId_) {
    if (auto it = animationNames().find(*currentActionId_); it != animationNames().end()) {
      text += "- ABSOLUTELY do not mention unless you're asked that you are currently " + it->second + ".\n";
    }
  }
  if (showAllMovesInProgress_) {
    text += "- ABSOLUTELY do not mention unless you're asked that you are currently showing all moves.\n";
  }
  return text;
}

ZorbTool AvatarActionGame::tool(std::string name, std::string description,
                                std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> properties,
                                std::vector<std::string> required) {
  ZorbTool tool;
  tool.function.name = std::move(name);
  tool.function.description = std::move(description);
  // The properties were taken by value, so their strings can be moved out here.
  for (auto& [key, text, values] : properties) {
    ZorbProperty property;
    property.description = std::move(text);
    property.enumValues = std::move(values);
    tool.function.parameters.properties.emplace(std::move(key), std::move(property));
  }
  // With nothing required the field stays unset instead of becoming an empty list.
  if (!required.empty()) tool.function.parameters.required = std::move(required);
  return tool;
}

bool AvatarActionGame::handleHideBackground(const std::string& name) {
  if (name != "hideBackground") return false;
  yield(game_event::OnUserRequest{user_request::HideBackground{}});
  return true;
}

// The result says whether the name was recognised, not whether anything played: without haptics or
// a loop the call still counts as handled, and the caller stops looking.
bool AvatarActionGame::handleHeartbeat(const std::string& name) {
  if (name != "heartbeat") return false;
  if (services_.haptics && services_.loop) playHeartbeatHaptic(*services_.haptics, *services_.loop, 3);
  return true;
}

// A call without "music_state" is consumed silently. An unknown value sends no request to the
// controller but still yields the state change.
bool AvatarActionGame::handleMusicState(const std::string& name, const std::map<std::string, std::string>& arguments) {
  if (name != "updateMusicState") return false;
  std::optional<std::string> state = argument(arguments, "music_state");
  if (!state) return true;
  if (*state == "play") {
    yield(game_event::OnUserRequest{user_request::StartMusic{}});
  } else if (*state == "stop") {
    yield(game_event::OnUserRequest{user_request::StopMusic{}});
  } else if (*state == "switch_track") {
    yield(game_event::OnUserRequest{user_request::GenerateNewAmbientTrack{}});
  }
  yield(game_event::OnStateChange{"updateMusicState"});
  return true;
}

runtime::Task<bool> AvatarActionGame::handleMoveCall(const std::string& name,
                                                     const std::map<std::string, std::string>& arguments) {
  if (name == "move") {
    if (std::optional<std::string> action = argument(arguments, "action")) {
      co_await performMove(*action, parseRepeatCount(arguments));
    }
    co_return true;
  }
  if (name == "showAllMoves") {
    showAllMoves();
    co_return true;
  }
  if (name == "stopMove") {
    interruptMoveAction();
    co_return true;
  }
  co_return false;
}

runtime::Task<void> AvatarActionGame::performMove(std::string moveId, std::int64_t repeatCount) {
  // A call for the move already under way is ignored instead of restarting it. Once a task
  // finishes it clears currentActionId_, so the same move can then be played again.
  if (currentActionId_ == moveId && animationFunctionTask_.isValid()) co_return;
  showAllMovesInProgress_ = false;
  animationFunctionTask_ = {};
  // Only spins repeat; a count below zero plays nothing.
  std::int64_t plays = moveId.find("spin") != std::string::npos ? std::max<std::int64_t>(repeatCount, 0) : 1;
  if (services_.loop) animationFunctionTask_ = runtime::spawn(*services_.loop, moveTask(std::move(moveId), plays));
}

// Cancellation ends the task at its next check; nothing is touched after it.
runtime::Task<void> AvatarActionGame::moveTask(std::string moveId, std::int64_t plays) {
  for (std::int64_t play = 0; play < plays; ++play) {
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    playMove(moveId);
    if (auto slept = co_await runtime::sleep(seconds(moveDuration(moveId))); !slept) co_return;
  }
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  currentActionId_.reset();
  yield(game_event::OnStateChange{"clearMoveAction"});
}

// Yields the state change even when no move is playing, so a "stopMove" call leads to one in
// either case.
void AvatarActionGame::interruptMoveAction() {
  animationFunctionTask_ = {};
  showAllMovesInProgress_ = false;
  currentActionId_.reset();
  yield(game_event::OnStateChange{"interruptMoveAction"});
}

void AvatarActionGame::showAllMoves() {
  if (showAllMovesInProgress_) return;
  showAllMovesInProgress_ = true;
  animationFunctionTask_ = {};
  if (services_.loop) animationFunctionTask_ = runtime::spawn(*services_.loop, showAllMovesTask(showAllMovesSequence()));
}

// Takes its own copy of the ids, because the task outlives the call that spawned it. Mirel's
// "spin_1", "tease", "spin_2" last 5.4 + 11.7 + 9.0333, about 26.1 seconds.
runtime::Task<void> AvatarActionGame::showAllMovesTask(std::vector<std::string> sequence) {
  for (const std::string& moveId : sequence) {
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    playMove(moveId);
    if (auto slept = co_await runtime::sleep(seconds(moveDuration(moveId))); !slept) co_return;
  }
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  // Both fields are cleared before the yield, so moveLines() is empty by the time the change is
  // reported.
  currentActionId_.reset();
  showAllMovesInProgress_ = false;
  yield(game_event::OnStateChange{"updateMusicState"});
}

void AvatarActionGame::playMove(const std::string& moveId) {
  // Set ahead of the scene call and the yield, so the status text already names this move. In a
  // repeated spin this runs once per play, yielding "startMoveAction" each time.
  currentActionId_ = moveId;
  playMoveOnScene(moveId);
  yield(game_event::OnStateChange{"startMoveAction"});
}

}  // namespace zorb::companions
