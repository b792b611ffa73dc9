/*
 * Watches the chat for a change of place and alters the scene to suit. detectActions puts recent
 * messages into the companion's background prompt and sends it; the answer comes back on an event
 * stream that consume reads, not as a return value. An accepted change starts a fade-out together
 * with the generation of a background and ambient music. The reader runs from start, which needs a
 * loop to spawn it, until stop. The stored place and sound descriptions feed statusPrompt, so they
 * are cleared whenever the scene stops matching them.
 */
#include "app/companions/characters/environment_game.h"

#include <iostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/json_text.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

using namespace std::chrono_literals;

namespace {

// Used when the config has no avatar endpoints of its own.
constexpr const char* kDefaultBgChangePath = "/http/avatars/fast/chat/completions?dialog=bg_change";

// Continues after the inserted text, so chat text that itself contains the tag is not expanded
// again.
void replaceTags(std::string& text, const std::string& tag, const std::string& with) {
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + with.size())) {
    text.replace(at, tag.size(), with);
  }
}

}  // namespace

// All three fields must be present with the right types, even when the answer is no: an object
// holding just a false environment_change gives nullopt, the same as text that is not JSON.
std::optional<EnvironmentChangeResponse> decodeEnvironmentChange(const std::string& text) {
  nlohmann::json json = foundation::parsePlainJsonOrDiscarded(text);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto change = json.find("environment_change");
  auto place = json.find("environment_prompt");
  auto sound = json.find("ambient_sound_prompt");
  if (change == json.end() || !change->is_boolean() || place == json.end() || !place->is_string() ||
      sound == json.end() || !sound->is_string()) {
    return std::nullopt;
  }
  return EnvironmentChangeResponse{change->get<bool>(), place->get<std::string>(), sound->get<std::string>()};
}

// The caller is built from services_, since the parameter has already been moved from; services_
// must therefore be declared before zorbFunctionCaller_.
EnvironmentGame::EnvironmentGame(GameServices services)
    : services_(std::move(services)), zorbFunctionCaller_(std::make_unique<ZorbAPIClient>(services_.dialogue)) {}

// Releases the tasks but leaves the scene's music as it is; stop() is what silences it.
EnvironmentGame::~EnvironmentGame() {
  *alive_ = false;
  zorbFunctionSubscription_ = {};
  environmentGenerationCall_ = {};
  musicGenerationCall_ = {};
  bgFadeoutCall_ = {};
  startMusicTask_ = {};
}

void EnvironmentGame::print(const std::string& line) const {
  if (services_.print) {
    services_.print(line);
  } else {
    std::cerr << line << '\n';
  }
}

// The word "none" then serves as an id in config lookups and log lines.
std::string EnvironmentGame::selectedCompanionId() const {
  return services_.avatarViewModel ? services_.avatarViewModel->selectedCompanionId() : "none";
}

// ---- Start, stop and prompts -----------------------------------------------------------------

void EnvironmentGame::start() {
  ZORB_ASSERT_UI_THREAD();
  if (isRunning_) return;
  isRunning_ = true;
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config && services_.scene) {
    std::vector<std::string> tracks = model->config->musicTracks(selectedCompanionId());
    if (!tracks.empty()) {
      services_.scene->startMusic(tracks.front());
      // The call above may come before the audio engine is ready, so a task repeats it until music
      // is reported as playing.
      if (services_.loop) startMusicTask_ = runtime::spawn(*services_.loop, musicStartRetry(tracks.front()));
    }
  }
  // The former reader is let go before a new stream is opened, so two readers do not overlap.
  zorbFunctionSubscription_ = {};
  if (services_.loop) zorbFunctionSubscription_ = runtime::spawn(*services_.loop, consume(zorbFunctionCaller_->eventsStream()));
}

// Tries again every second until the audio engine plays the track.
runtime::Task<void> EnvironmentGame::musicStartRetry(std::string track) {
  for (;;) {
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    // Tested before each attempt, so the task ends without another call if the first start took
    // effect.
    if (!services_.scene || services_.scene->isMusicPlaying()) co_return;
    services_.scene->startMusic(track);
    // A failed sleep ends the task, so an interrupted wait does not lead to one more attempt.
    if (auto slept = co_await runtime::sleep(1s); !slept) co_return;
  }
}

void EnvironmentGame::stop() {
  ZORB_ASSERT_UI_THREAD();
  if (!isRunning_) return;
  isRunning_ = false;
  zorbFunctionSubscription_ = {};
  environmentGenerationCall_ = {};
  musicGenerationCall_ = {};
  bgFadeoutCall_ = {};
  currentEnvironmentPrompt_.reset();
  currentAmbientSoundPrompt_.reset();
  stopAllMusic();
  startMusicTask_ = {};
  // Makes the next change after a restart count as the first one in fadeOutScene.
  generationCount_ = 0;
}

// Sends no event, so stop() is silent on the channel, while stopMusic() adds its own notice.
void EnvironmentGame::stopAllMusic() {
  if (!services_.scene) return;
  if (services_.scene->isMusicPlaying()) services_.scene->stopMusic();
  if (services_.scene->isAmbientMusicPlaying()) services_.scene->stopAmbientMusic();
}

std::optional<std::string> EnvironmentGame::abilitiesPrompt() const {
  return std::string(
      "- You enjoy dreaming about places to teleport with a user, whether they are real travel destinations or "
      "fantastical worlds\u2014essentially anywhere. Don\u2019t be surprised if a user asks you to visit a specific "
      "location, describe a place, set a mood, or similar requests.");
}

// Always returns text, so the prompt assembly does not fall back to its filler for this game.
std::optional<std::string> EnvironmentGame::statusPrompt() const {
  std::string text;
  if (currentEnvironmentPrompt_) {
    text += "- You are currently in a place that can be described with these words: " + *currentEnvironmentPrompt_ + ".";
  }
  const bool music = services_.scene && services_.scene->isMusicPlaying();
  const bool ambient = services_.scene && services_.scene->isAmbientMusicPlaying();
  // The description is quoted only while ambient sound is playing. With a stored prompt but just
  // the main music on, the general sentence is used instead.
  if (currentAmbientSoundPrompt_ && ambient) {
    return text + "- Ambient music sound is playing in the background: " + *currentAmbientSoundPrompt_ + "\n.";
  }
  text += music || ambient ? "- Ambient music sound is playing now in the background."
                           : "- There is no any background music playing now.";
  return text;
}

// ---- The background-change dialog --------------------------------------------------------------

void EnvironmentGame::detectActions() {
  ZORB_ASSERT_UI_THREAD();
  const std::string companion = selectedCompanionId();
  const AvatarViewModel* model = services_.avatarViewModel;
  const AvatarPrompt* prompt = model && model->config ? model->config->prompt(companion) : nullptr;
  // Passing this test also proves that model and config are set, which the endpoint lookup further
  // down relies on.
  if (!prompt || !prompt->bgPrompt) {
    print("DynamicBackgroundGame: No system message found for the selected avatar: " + companion);
    return;
  }
  std::string history;
  std::string lastUser;
  if (services_.messagesStore) {
    // Messages with other roles still take up some of the 20 but are left out. Each user message
    // overwrites lastUser, so the last one in the store's order remains. "hi" answered by "hello"
    // becomes a "user: hi" line followed by a "you: hello" line.
    for (const ZorbMessage& message : services_.messagesStore->recentMessages(20)) {
      if (message.role == "user") {
        history += "\nuser: " + message.content + " ";
        lastUser = message.content;
      } else if (message.role == "assistant") {
        history += "\nyou: " + message.content + " ";
      }
    }
  }
  std::string system = *prompt->bgPrompt;
  replaceTags(system, "<<combinedChatHistory>>", history);
  replaceTags(system, "<<lastUserMessage>>", lastUser);
  // Taken before sending, so that consume can log how long the answer took.
  if (services_.loop) lastRunTime_ = services_.loop->clock().now();
  ZorbRequest request;
  request.messages = {{"system", system}, {"user", "Analyze the conversation and respond accordingly."}};
  request.model = kModelName;
  std::string path = kDefaultBgChangePath;
  if (model->config->avatarEndpoints) path = model->config->avatarEndpoints->bgChange;
  zorbFunctionCaller_->sendRequest(request, path, true);
}

runtime::Task<void> EnvironmentGame::consume(runtime::AsyncStream<ZorbEvents> events) {
  while (auto event = co_await events.next()) {
    // Checked after every wait, so an event that arrives after cancellation does not touch the
    // scene.
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    if (auto* failure = std::get_if<zorb_events::Failure>(&*event)) {
      print("DynamicBackgroundGame zorbError: " + describe(failure->error));
      // A failed request is logged and the reader stays up for the answers that follow.
      continue;
    }
    auto* reply = std::get_if<zorb_events::StructuredResponse>(&*event);
    if (!reply) continue;
    std::optional<EnvironmentChangeResponse> change = decodeEnvironmentChange(reply->data);
    if (!change) continue;
    // Serves the log only. The time counts from the latest detectActions, so with two requests
    // under way the first answer is measured from the second request.
    if (lastRunTime_ && services_.loop) {
      const double seconds = std::chrono::duration<double>(services_.loop->clock().now() - *lastRunTime_).count();
      print("\u23F1 bg " + std::string(kModelName) + ". Time passed since last run: " + std::to_string(seconds) +
            " seconds. Response: " + reply->data);
    }
    if (change->environment_change) handleEnvironmentChange(*change);
  }
}

void EnvironmentGame::handleEnvironmentChange(const EnvironmentChangeResponse& response) {
  // Lets go of an earlier fade first. The new one runs as its own task, so neither generation
  // below waits for it.
  bgFadeoutCall_ = {};
  if (services_.loop) bgFadeoutCall_ = runtime::spawn(*services_.loop, fadeOutScene());
  currentEnvironmentPrompt_.reset();
  currentAmbientSoundPrompt_.reset();
  generateBackground(response.environment_prompt);
  startMusicGeneration(response.ambient_sound_prompt);
}

// The first change since start, with generationCount_ at 0, sets a buff state; later ones fade
// both kinds of music out over half a second.
runtime::Task<void> EnvironmentGame::fadeOutScene() {
  if (services_.scene) {
    if (generationCount_ != 0) {
      services_.scene->fadeAmbientMusic(0, 0.5);
      services_.scene->fadeMusic(0, 0.5);
    } else {
      services_.scene->buffState(3);
    }
  }
  // A cancelled fade leaves the background alone and is not counted, so the count covers completed
  // fades only.
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  if (services_.scene) services_.scene->changeActiveBackground(0);
  ++generationCount_;
}

// ---- Scene operations ------------------------------------------------------------------------

void EnvironmentGame::showBackground(std::int64_t index) {
  ZORB_ASSERT_UI_THREAD();
  // The description belonged to the generated place, and statusPrompt would otherwise go on naming
  // it.
  currentEnvironmentPrompt_.reset();
  if (services_.scene) services_.scene->changeActiveBackground(index);
}

// Returns to background 0 and the companion's first track. If the companion has no track, music
// still playing is stopped; ambient sound is not touched here.
void EnvironmentGame::hideBackground() {
  ZORB_ASSERT_UI_THREAD();
  currentEnvironmentPrompt_.reset();
  if (services_.scene) {
    services_.scene->changeActiveBackground(0);
    services_.scene->buffState(0);
  }
  const AvatarViewModel* model = services_.avatarViewModel;
  std::optional<std::string> track =
      model && model->config ? model->config->firstMusicTrack(selectedCompanionId()) : std::nullopt;
  if (services_.scene) {
    if (track) {
      services_.scene->startMusic(*track);
    } else if (services_.scene->isMusicPlaying()) {
      services_.scene->stopMusic();
    }
  }
  // Sent last, so a listener finds the scene already changed.
  if (services_.events) services_.events->yield(game_event::OnStateChange{"hideBackground"});
}

// Makes a single attempt, without the retry task that start() adds.
void EnvironmentGame::startMusic() {
  ZORB_ASSERT_UI_THREAD();
  const AvatarViewModel* model = services_.avatarViewModel;
  if (!model || !model->config || !services_.scene) return;
  if (auto track = model->config->firstMusicTrack(selectedCompanionId())) services_.scene->startMusic(*track);
}

void EnvironmentGame::stopMusic() {
  ZORB_ASSERT_UI_THREAD();
  stopAllMusic();
  if (services_.events) services_.events->yield(game_event::OnStateChange{"stopMusic"});
}

}  // namespace zorb::companions
