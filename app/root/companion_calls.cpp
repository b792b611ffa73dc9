#include "app/root/companion_calls.h"

#include <chrono>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/characters/companion_games.h"
#include "app/companions/characters/game_scene.h"
#include "app/companions/characters/heartbeat_haptic.h"
#include "app/cards/card_parsers.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/main/main_view_model.h"
#include "app/chat/user/user_manager.h"
#include "app/shell/view_model.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "app/ui/error_alert.h"
#include "app/ui/odr_manager.h"
#include "app/voice/session/voice_manager.h"
#include "app/root/voice_mode.h"
#include "platform/audio/audio_engine.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/on_demand_resources.h"
#include "platform/websocket/web_socket_client.h"
#include "app/root/companion_call_journal.h"
#include "app/root/companion_calls_state.h"
#include "app/root/companion_game_parts.h"

namespace zorb::root {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Analytics properties as the app's event hook takes them.
foundation::Json eventProperties(const telemetry::AnalyticsProperties& properties) {
  foundation::Json json = foundation::Json::object();
  for (const auto& [key, value] : properties) {
    if (value) json[key] = telemetry::describeAnalyticsValue(*value);
  }
  return json;
}

runtime::Task<bool> startWhileAlive(std::weak_ptr<AppCompanionCalls> weak, std::string companionID) {
  std::shared_ptr<AppCompanionCalls> self = weak.lock();
  if (!self) co_return false;
  const bool started = co_await self->start(std::move(companionID));
  co_return started;
}

}  // namespace

std::optional<std::string> AppCompanionCalls::State::selected() const {
  return parts.store ? parts.store->list().selectedCompanionID().value() : std::nullopt;
}

AppCompanionCalls::AppCompanionCalls() : state_(std::make_unique<State>()) {}

AppCompanionCalls::~AppCompanionCalls() {
  state_->shareSheet.reset();
  if (state_->voice) state_->voice->endSession();
  state_->voice.reset();
}

void AppCompanionCalls::close() {
  ZORB_ASSERT_UI_THREAD();
  State& s = *state_;
  if (s.closed) return;
  if (s.voice) s.voice->endSession();
  s.closed = true;
}

void AppCompanionCalls::make(AppCompanionParts parts) {
  ZORB_ASSERT_UI_THREAD();
  if (state_->made) return;
  state_->made = true;
  state_->parts = std::move(parts);
}

void AppCompanionCalls::build() {
  State& s = *state_;
  if (!s.made || s.built || s.closed) return;
  s.built = true;
  runtime::MainLoop* loop = s.parts.loop;
  const fs::path& home = s.parts.home;
  if (!loop || !s.parts.flags || !s.parts.users || home.empty()) {
    s.log("companion calls are not available", telemetry::LogLevel::warning);
    return;
  }
  s.root = home / "companion";
  const CompanionPaths paths = s.parts.paths.orBuilt();
  s.onDemand = std::make_unique<foundation::LocalOnDemandResources>(
      *loop, s.root / "store",
      std::map<std::string, std::string>{{"AssetBundles", appui::ODRManager::kAssetBundlesTag},
                                         {"Models", appui::ODRManager::kModelsTag}});
  s.onDemand->requiredVersion = appui::ODRManager::kDefaultVersion;
  s.odr = std::make_unique<appui::ODRManager>(*loop, *loop, *s.onDemand, s.root / "support");
  companions::RenderingEngineManager::Settings engineSettings;
  engineSettings.pluginPath = paths.engine;
  // The engine records each clip under one name: in the app's own folder,
  // so that two apps on the machine never write into each other's clip.
  engineSettings.temporaryDirectory = s.root / "tmp";
  {
    std::error_code made;
    fs::create_directories(engineSettings.temporaryDirectory, made);
  }
  State* self = &s;
  auto event = s.parts.event;
  s.engine = std::make_unique<companions::RenderingEngineManager>(
      *loop, engineSettings,
      [event](const std::string& name, const telemetry::AnalyticsProperties& properties) {
        if (event) event(name, eventProperties(properties));
      },
      [self](const std::string& line) { self->log(line); });
  s.review = std::make_unique<companions::AnimationReviewController>(*loop, *s.engine, *loop,
                                                                     &s.parts.users->settings().store());

  // This machine has no haptics hardware: the patterns played go to the call's journal.
  s.haptics.recorder = [self](const voice::HapticPattern& pattern) {
    self->log("haptic: " + std::to_string(pattern.size()) + " taps", telemetry::LogLevel::info);
  };
  // The device's microphone and loudspeaker; what plays goes to a file, as
  // this machine has no speaker.
  audio::VirtualAudioDevices devices = s.parts.audio;
  devices.outputSampleRate = 24000;
  if (!devices.playbackWavPath) {
    // The audio engine does not start when it cannot write there, and with
    // it stopped no reply ever finishes playing: the folder is made first.
    std::error_code made;
    fs::create_directories(s.root, made);
    if (made) s.log("the companion folder cannot be made: " + made.message(), telemetry::LogLevel::warning);
    devices.playbackWavPath = (s.root / "call.wav").string();
  }
  voice::VoiceManager::Services services;
  services.log = s.parts.log;
  // Once closed, the flags may be gone: the session reads no gate and no
  // configuration then.
  services.checkGate = [self](std::string_view gate) {
    return !self->closed && self->parts.flags->checkGate(std::string(gate));
  };
  services.voiceModeConfig = [self]() -> std::optional<foundation::Json> {
    if (self->closed) return std::nullopt;
    return foundation::orderedJson(self->parts.flags->getDynamicConfig("voice_mode_config").value);
  };
  std::weak_ptr<session::ZorbModel> session = s.parts.session;
  services.credentials = [session]() -> std::optional<session::Credentials> {
    auto model = session.lock();
    return model ? model->credentials.value() : std::nullopt;
  };
  services.socketFactory = websocket::WebSocketClient::factory({}, *loop);
  services.makeAudioEngine = [loop, devices] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  services.audioSession = &s.audioSession;
  services.bundleDirectory = paths.bundle;
  // The app's one card decoder, the card library's.
  services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), [loop] { return models::Date::now(loop->clock()); });
  services.supportsHaptics = false;
  services.hasMainViewModel = true;
  services.selectedCompanionID = [self] { return self->selected(); };
  services.defaults = &s.parts.users->settings().store();
  services.customPersonalities = customVoicePersonalities(s.parts.users);
  services.userFullName = userFullName(s.parts.users);
  services.makeCompanions = [self] { return self->makeCompanions(); };
  // The main view model, when there is one, owns voice mode's start and end.
  if (auto mainOf = s.parts.mainViewModel) {
    services.hasMainViewModel = true;
    services.selectedConversationID = [mainOf]() -> std::optional<std::string> {
      auto main = mainOf();
      if (!main || !main->conversationsManager()) return std::nullopt;
      return main->conversationsManager()->list().selectedConversation().conversationID;
    };
    services.closeAudioMode = [mainOf, self] {
      if (auto main = mainOf()) main->voiceMode().closeAudioMode(self->selected().has_value());
    };
    services.finishVoiceConversation = [mainOf] {
      if (auto main = mainOf()) main->voiceMode().finishVoiceConversation(false);
    };
    services.beginAudioConversation = [mainOf](std::optional<voice::VoiceModeEntryPoint> entry, std::string source) {
      if (auto main = mainOf()) main->voiceMode().beginAudioConversation(entry, source);
    };
  }
  if (s.parts.viewModel) services.featureFlagsUpdated = runtime::Publisher<std::monostate>(s.parts.viewModel->featureFlagsUpdated);
  s.voice = std::make_unique<voice::VoiceManager>(*loop, services);
  s.voice->companions().configureAvatars();
  s.unsentText = s.voice->messageChannels().unsentTextPublisher().sink([viewModel = s.parts.viewModel](const std::string& text) {
    auto window = viewModel ? std::dynamic_pointer_cast<ui::Window>(viewModel->window.lock()) : nullptr;
    appui::presentErrorAlert(window.get(), "Your message \"" + text + "\" was not sent: the call ended before it connected.");
  });
  if (!s.call) s.log("companions are not enabled", telemetry::LogLevel::warning);
  AppCompanionShareSheetParts share{loop, s.review.get(), s.engine.get(), &s.audioSession, s.voice.get(),
                                    s.parts.photoLibrary.empty() ? home / "PhotoLibrary" : s.parts.photoLibrary};
  share.permissions = s.parts.permissions;
  share.companionId = [self] { return self->selected(); };
  share.analytics = [event](const std::string& name, const telemetry::AnalyticsProperties& properties) {
    if (event) event(name, eventProperties(properties));
  };
  share.logError = [self](const std::string& line) { self->log(line, telemetry::LogLevel::error); };
  share.timeline = [viewModel = s.parts.viewModel]() -> ui::Timeline* {
    auto window = viewModel ? std::dynamic_pointer_cast<ui::Window>(viewModel->window.lock()) : nullptr;
    return window ? &window->timeline() : nullptr;
  };
  if (auto made = AppCompanionShareSheet::create(std::move(share))) {
    s.shareSheet = std::move(*made);
  } else {
    s.log("the clip share sheet is not available: " + made.error().describe(), telemetry::LogLevel::error);
  }
}

std::unique_ptr<voice::VoiceCompanions> AppCompanionCalls::State::makeCompanions() {
  if (!voice) return nullptr;
  runtime::MainLoop* loop = parts.loop;
  State* self = this;
  companions::CompanionCall::Dependencies deps;
  deps.model.loop = loop;
  deps.model.userManager = parts.users.get();
  deps.model.flags = parts.flags;
  deps.model.defaults = &parts.users->settings().store();
  deps.model.selectedCompanionID = [self] { return self->selected(); };
  if (parts.viewModel) deps.model.featureFlagsUpdated = runtime::Publisher<std::monostate>(parts.viewModel->featureFlagsUpdated);
  deps.model.engine = engine.get();
  deps.review = review.get();
  deps.animationModels = &animationModels;
  deps.model.odr = odr.get();
  auto event = parts.event;
  deps.model.analytics = [event](const std::string& name, const telemetry::AnalyticsProperties& properties) {
    if (event) event(name, eventProperties(properties));
  };
  auto print = [self](std::string_view line) { self->log(std::string(line)); };
  // The call's journal: lines of the app log.
  CallJournal journal = [self](const std::string& line) { self->log(line, telemetry::LogLevel::info); };
  deps.wrapSession = [journal](std::unique_ptr<companions::CharacterVoiceSession> inner) {
    return journaledSession(std::move(inner), journal);
  };
  deps.model.print = print;
  deps.model.logError = [self](std::string_view line) { self->log(std::string(line), telemetry::LogLevel::error); };
  deps.model.debug = print;
  deps.controller.loop = loop;
  deps.controller.defaults = deps.model.defaults;
  const fs::path bundle = parts.paths.orBuilt().bundle;
  deps.controller.bundleResource = [bundle](const std::string& name) -> std::optional<fs::path> {
    fs::path file = bundle / fs::path(name).filename();
    return fs::exists(file) ? std::optional<fs::path>(file) : std::nullopt;
  };
  deps.controller.print = print;
  const std::string serviceURL = parts.serviceURL;
  std::weak_ptr<session::ZorbModel> session = parts.session;
  CompanionGameParts gameParts{loop, serviceURL,
                                [session]() -> std::optional<session::Credentials> {
                                  auto m = session.lock();
                                  return m ? m->credentials.value() : std::nullopt;
                                },
                                print, root};
  deps.makeGames = [self, gameParts, journal](companions::AvatarViewModel& model,
                                     std::shared_ptr<companions::GameEventChannel> channel,
                                     std::shared_ptr<companions::MessagesStore> transcript,
                                     companions::CharacterVoiceSession& voiceSession) {
    companions::GameServices games =
        companionGameServices(gameParts, model, std::move(channel), std::move(transcript), voiceSession);
    games.scene = journaledScene(self->engine.get(), &voiceSession, journal);
    games.haptics = &self->haptics;
    return companions::makeCompanionGames(games);
  };
  auto made = std::make_unique<companions::CompanionCall>(std::move(deps), *voice);
  call = made.get();
  return journaledCall(std::move(made), journal);
}

runtime::Task<bool> AppCompanionCalls::start(std::string companionID) {
  ZORB_ASSERT_UI_THREAD();
  build();
  State& s = *state_;
  if (!s.call || !s.parts.store || s.closed) co_return false;
  runtime::MainLoop* loop = s.parts.loop;
  // The shipped resource set stands in for the store's download.
  if (!fs::exists(s.root / "store" / "Models")) {
    if (Result<void> staged = stageCompanionResources(
            s.parts.paths.orBuilt().resources, s.root / "store");
        !staged) {
      s.log(staged.error().describe(), telemetry::LogLevel::error);
      co_return false;
    }
  }
  s.voice->endSession();
  s.parts.store->list().selectCompanion(companionID);
  companions::AvatarViewModel& model = s.call->avatarViewModel();
  // Flags that arrived after the model was made.
  if (!model.config) model.reloadConfig();
  auto loaded = std::make_shared<bool>(false);
  model.ensureRequiredResourcesLoaded([loaded] { *loaded = true; });
  companions::RenderingEngineManager* engine = s.engine.get();
  const std::function<bool()> shown = [loaded, engine] { return *loaded && engine->characterSceneIdActive().has_value(); };
  const bool ready = co_await waitUntil(loop, &shown, 30s);
  if (!ready || (model.config && !model.config->character(companionID))) {
    s.log("the companion " + companionID + " did not load", telemetry::LogLevel::error);
    co_return false;
  }
  s.log("calling " + companionID);
  s.voice->startSession();
  co_return true;
}

std::optional<std::string> AppCompanionCalls::systemPrompt(const std::string& companionID) const {
  if (!state_->call || state_->selected() != companionID) return std::nullopt;
  return state_->call->characterController().selectedCompanionPrompt(true);
}

std::function<std::optional<std::string>(const std::string&)> AppCompanionCalls::systemPromptHook() {
  std::weak_ptr<AppCompanionCalls> weak = weak_from_this();
  return [weak](const std::string& id) -> std::optional<std::string> {
    auto self = weak.lock();
    return self ? self->systemPrompt(id) : std::nullopt;
  };
}

std::function<runtime::Task<bool>(std::string, std::optional<models::CompanionFollowup>)> AppCompanionCalls::starter() {
  std::weak_ptr<AppCompanionCalls> weak = weak_from_this();
  return [weak](std::string id, std::optional<models::CompanionFollowup>) { return startWhileAlive(weak, std::move(id)); };
}

bool AppCompanionCalls::hasVoiceManager() const { return state_->voice != nullptr; }

voice::VoiceManager* AppCompanionCalls::voiceManager() {
  build();
  return state_->voice.get();
}

shell::MainCompanions* AppCompanionCalls::mainCompanions() {
  if (!state_->call) return nullptr;
  if (!state_->mainCompanions) state_->mainCompanions = std::make_unique<AppMainCompanions>(*state_);
  return state_->mainCompanions.get();
}

voice::VoiceManager* AppCompanionCalls::voice() const { return state_->voice.get(); }
companions::CompanionCall* AppCompanionCalls::call() const { return state_->call; }
companions::RenderingEngineManager* AppCompanionCalls::engine() const { return state_->engine.get(); }
companions::AnimationReviewController* AppCompanionCalls::review() const { return state_->review.get(); }
AppCompanionShareSheet* AppCompanionCalls::shareSheet() const { return state_->shareSheet.get(); }
CompanionPaths AppCompanionCalls::paths() const { return state_->parts.paths.orBuilt(); }

}  // namespace zorb::root
