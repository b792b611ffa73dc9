#include "tools/zorb/companion_job.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/characters/companion_games.h"
#include "app/companions/animation/video_recorder.h"
#include "app/shell/managers/user_manager.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/foundation/json_text.h"
#include "tools/zorb/scene.h"
#include "app/models/answer_card_payloads.h"
#include "app/ui/odr_manager.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/on_demand_resources.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/task.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/companion_media_routes.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "app/root/companion_call_support.h"
#include "tools/devbackend/companion_flag_values.h"
#include "app/root/companion_game_parts.h"
#include "tools/zorb/companion_job_screen.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void reportCompanion(const std::string& line) { TerminalText(stderr).print("companion: " + line + "\n"); }

int failCompanion(const std::string& what) {
  TerminalText(stderr).print("zorb: companion: " + what + "\n");
  return 1;
}

fs::path pathFromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? fs::path(value) : fs::path(fallback);
}

// The controller's session, reported as it goes.
class ReportingSession : public companions::CharacterVoiceSession {
 public:
  explicit ReportingSession(std::unique_ptr<companions::CharacterVoiceSession> inner) : inner_(std::move(inner)) {}
  bool cameraEnabled() const override { return inner_->cameraEnabled(); }
  bool playbackDone() const override { return inner_->playbackDone(); }
  bool isConnected() const override { return inner_->isConnected(); }
  void setCutScenePlaying(bool playing) override { inner_->setCutScenePlaying(playing); }
  void sendUserTextItem(const std::string& text) override {
    reportCompanion("said for the companion: " + text);
    inner_->sendUserTextItem(text);
  }
  void send(const voice::RealtimeEvent& event) override {
    if (event.session) {
      const std::string instructions = event.session->instructions.value_or("");
      reportCompanion("session update: voice " + event.session->voice.value_or("-") + ", tools " +
             event.session->tools.value_or("-") + ", instructions " + std::to_string(instructions.size()) +
             " characters");
      // The instructions' lines that the last update did not have.
      std::set<std::string> lines;
      for (std::size_t start = 0; start <= instructions.size();) {
        std::size_t end = instructions.find('\n', start);
        if (end == std::string::npos) end = instructions.size();
        std::string line = instructions.substr(start, end - start);
        if (line.find_first_not_of(' ') != std::string::npos) {
          if (!lastLines_.count(line)) reportCompanion("instructions now: " + line);
          lines.insert(std::move(line));
        }
        start = end + 1;
      }
      lastLines_ = std::move(lines);
    }
    inner_->send(event);
  }
  void playSoundEffect(const fs::path& file) override {
    reportCompanion("sound effect: " + file.filename().string());
    inner_->playSoundEffect(file);
  }
  void fadeMusic(float target, double duration) override { inner_->fadeMusic(target, duration); }
  void fadeAmbientMusic(float target, double duration) override { inner_->fadeAmbientMusic(target, duration); }
  void startMusic(const std::string& track) override {
    reportCompanion("music: " + track);
    inner_->startMusic(track);
  }
  void playAmbientMusic(const fs::path& file) override {
    reportCompanion("ambient music: " + file.string() + " (" + std::to_string(fileSize(file)) + " bytes)");
    inner_->playAmbientMusic(file);
  }
  void stopMusic() override { inner_->stopMusic(); }
  void stopAmbientMusic() override { inner_->stopAmbientMusic(); }
  bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
  bool isAmbientMusicPlaying() const override { return inner_->isAmbientMusicPlaying(); }

 private:
  static std::uintmax_t fileSize(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
  }
  std::unique_ptr<companions::CharacterVoiceSession> inner_;
  std::set<std::string> lastLines_;
};

// The games' scene over the engine, with what they ask of it reported.
class ReportingScene : public companions::EngineGameScene {
 public:
  using EngineGameScene::EngineGameScene;
  void playEffects(const std::vector<std::int64_t>& effects) override {
    std::string list;
    for (std::int64_t e : effects) list += (list.empty() ? "" : ", ") + std::to_string(e);
    reportCompanion("scene: effects " + list);
    EngineGameScene::playEffects(effects);
  }
  void playAnimation(std::int32_t command) override {
    reportCompanion("scene: animation " + std::to_string(command));
    EngineGameScene::playAnimation(command);
  }
  void buffState(std::int64_t state) override {
    reportCompanion("scene: buff state " + std::to_string(state));
    EngineGameScene::buffState(state);
  }
  void changeActiveBackground(std::int64_t index) override {
    reportCompanion("scene: background " + std::to_string(index));
    EngineGameScene::changeActiveBackground(index);
  }
  void loadDynamicBackground(const fs::path& first, const fs::path& second, float a, float b) override {
    reportCompanion("scene: pictures " + first.string() + " and " + second.string() + " (" + std::to_string(a) + ", " +
           std::to_string(b) + ")");
    EngineGameScene::loadDynamicBackground(first, second, a, b);
  }
};

// The voice session's companion objects, with the calls that matter reported.
class ReportingCompanions : public voice::VoiceCompanions {
 public:
  explicit ReportingCompanions(std::unique_ptr<companions::CompanionCall> call) : call_(std::move(call)) {}
  companions::CompanionCall& call() { return *call_; }
  void interruptSpeech() override { call_->interruptSpeech(); }
  void finishSpeech(const std::string& id) override { call_->finishSpeech(id); }
  voice::SpeechAnimationPipeline* speechAnimation() override { return call_->speechAnimation(); }
  void startCharacter() override {
    reportCompanion("call started");
    call_->startCharacter();
  }
  void stopCharacter() override {
    reportCompanion("call stopped");
    call_->stopCharacter();
  }
  voice::RealtimeSession voiceSessionConfiguration() override { return call_->voiceSessionConfiguration(); }
  void setUserSpeaking(bool speaking) override { call_->setUserSpeaking(speaking); }
  void restartSilenceTimer() override { call_->restartSilenceTimer(); }
  void scheduleUserTextAppend(const std::string& text) override { call_->scheduleUserTextAppend(text); }
  void appendAssistantText(const std::string& delta) override { call_->appendAssistantText(delta); }
  void handleFunctionCall(const std::string& arguments) override {
    reportCompanion("tool call: " + arguments);
    call_->handleFunctionCall(arguments);
  }
  void setSkipNextIntro(bool skip) override { call_->setSkipNextIntro(skip); }
  void recordUserAudio(const std::string& bytes) override { call_->recordUserAudio(bytes); }
  void recordSilentFrames(std::size_t count) override { call_->recordSilentFrames(count); }
  bool isInShareMode() const override { return call_->isInShareMode(); }
  bool isEngineViewReady() const override { return call_->isEngineViewReady(); }
  void enterShareMode(std::function<void(std::optional<std::string>)> done) override {
    call_->enterShareMode(std::move(done));
  }

 private:
  std::unique_ptr<companions::CompanionCall> call_;
};

struct CompanionJob {
  CompanionJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  const foundation::AppHome* home = nullptr;
  // The session's own home, new each run: the development backend the job
  // starts knows no session of an earlier run.
  std::optional<foundation::AppHome> sessionHome;
};

runtime::Task<AfterSignIn> converseWithCompanion(runtime::MainLoop* loop, std::shared_ptr<CompanionJob> job,
                                    std::shared_ptr<session::ZorbModel> model) {
  const std::string id = job->options.companionId;
  const fs::path root = job->home->root() / "companion";
  fs::create_directories(root);

  // Flags: the companion configuration, the gate and the voice socket.
  // The generators live on the job's own web server.
  devbackend::writeCompanionFlagValues(root / "flags.json",
                           {.voiceURL = job->web->webSocketURL("/realtime"), .generatorsOrigin = job->web->baseURL()});
  auto flags = std::make_shared<featureflags::FeatureFlagClient>(loop->clock());
  featureflags::FeatureFlagOptions flagOptions;
  flagOptions.overridePath = (root / "flags.json").string();
  flags->start("companion-job", std::nullopt, flagOptions, [](std::optional<std::string>) {});
  if (flags->getDynamicConfig("avatar_config_domric").value.empty())
    co_return AfterSignIn{failCompanion("no companion configuration")};

  auto defaults = foundation::UserDefaults::open(root / "settings.json");
  if (!defaults) co_return AfterSignIn{failCompanion(defaults.error().describe())};
  // The user's settings: the relationship experience the romance games keep.
  shell::UserManagerDependencies userDependencies;
  userDependencies.loop = loop;
  userDependencies.store = defaults->get();
  userDependencies.flags = flags.get();
  userDependencies.selectedCompanionID = [id] { return std::optional<std::string>(id); };
  userDependencies.log = [](std::string_view line, telemetry::LogLevel level) {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) reportCompanion(std::string(line));
  };
  std::shared_ptr<shell::UserManager> users = shell::UserManager::create(std::move(userDependencies));
  const std::int64_t startExperience = users->currentRelationshipExp();

  // The engine plug-in and the on-demand resources: a store folder holding
  // the shipped asset bundles and models.
  const fs::path resources = pathFromEnv("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR);
  if (Result<void> staged = root::stageCompanionResources(resources, root / "store"); !staged) {
    co_return AfterSignIn{failCompanion(staged.error().describe())};
  }
  foundation::LocalOnDemandResources onDemand(*loop, root / "store",
                                              {{"AssetBundles", appui::ODRManager::kAssetBundlesTag},
                                               {"Models", appui::ODRManager::kModelsTag}});
  onDemand.requiredVersion = appui::ODRManager::kDefaultVersion;
  appui::ODRManager odr(*loop, *loop, onDemand, root / "support");
  companions::RenderingEngineManager::Settings engineSettings;
  engineSettings.pluginPath = pathFromEnv("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH);
  companions::RenderingEngineManager engine(*loop, engineSettings, {}, [](const std::string& line) { reportCompanion(line); });
  if (!engine.isAvailable()) co_return AfterSignIn{failCompanion("the companion engine is not available")};
  companions::AnimationReviewController review(*loop, engine, *loop, defaults->get());

  companions::HapticsEngine haptics;
  haptics.recorder = [](const voice::HapticPattern& pattern) {
    reportCompanion("haptic: " + std::to_string(pattern.size()) + " taps");
  };
  audio::VirtualAudioDevices devices;
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = (root / "call.wav").string();
  audio::AudioSession audioSession;
  voice::VoiceManager* voicePointer = nullptr;
  ReportingCompanions* reporting = nullptr;
  voice::VoiceManager::Services services;
  services.log = [](std::string_view line, telemetry::LogLevel level) {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) reportCompanion(std::string(line));
  };
  services.checkGate = [flags](std::string_view gate) { return flags->checkGate(std::string(gate)); };
  services.voiceModeConfig = [flags]() -> std::optional<foundation::Json> {
    return foundation::orderedJson(flags->getDynamicConfig("voice_mode_config").value);
  };
  services.credentials = [model] { return model->credentials.value(); };
  services.socketFactory = websocket::WebSocketClient::factory({}, *loop);
  services.makeAudioEngine = [loop, devices] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  services.audioSession = &audioSession;
  const fs::path bundle = pathFromEnv("ZORB_COMPANION_BUNDLE", ZORB_COMPANION_BUNDLE_DIR);
  services.bundleDirectory = bundle;
  services.parseCard = [loop](const std::string& json) { return models::parseZorbCard(json, models::Date::now(loop->clock())); };
  services.supportsHaptics = false;
  services.hasMainViewModel = true;
  services.selectedCompanionID = [id] { return std::optional<std::string>(id); };
  services.defaults = defaults->get();
  // Built once the session exists: the companion objects talk back to it.
  services.makeCompanions = [&]() -> std::unique_ptr<voice::VoiceCompanions> {
    if (!voicePointer) return nullptr;
    companions::CompanionCall::Dependencies deps;
    deps.model.loop = loop;
    deps.model.flags = flags.get();
    deps.model.userManager = users.get();
    deps.model.defaults = defaults->get();
    deps.model.selectedCompanionID = [id] { return std::optional<std::string>(id); };
    deps.model.engine = &engine;
    deps.review = &review;
    deps.model.odr = &odr;
    deps.model.print = [](std::string_view line) { reportCompanion(std::string(line)); };
    deps.model.logError = [](std::string_view line) { reportCompanion(std::string(line)); };
    deps.model.debug = [](std::string_view line) { reportCompanion(std::string(line)); };
    deps.controller.loop = loop;
    deps.controller.defaults = defaults->get();
    deps.controller.bundleResource = [bundle](const std::string& name) -> std::optional<fs::path> {
      fs::path file = bundle / fs::path(name).filename();
      return fs::exists(file) ? std::optional<fs::path>(file) : std::nullopt;
    };
    deps.controller.print = [](std::string_view line) { reportCompanion(std::string(line)); };
    deps.makeGames = [&, loop, model, root](companions::AvatarViewModel& avatarModel,
                                            std::shared_ptr<companions::GameEventChannel> channel,
                                            std::shared_ptr<companions::MessagesStore> transcript,
                                            companions::CharacterVoiceSession& session) {
      root::CompanionGameParts parts{loop, job->web->baseURL(), [model] { return model->credentials.value(); },
                               [](std::string_view line) { reportCompanion(std::string(line)); }, root};
      companions::GameServices games = root::companionGameServices(parts, avatarModel, std::move(channel),
                                                             std::move(transcript), session);
      games.scene = std::make_shared<ReportingScene>(&engine, &session);
      games.haptics = &haptics;
      return companions::makeCompanionGames(games);
    };
    deps.wrapSession = [](std::unique_ptr<companions::CharacterVoiceSession> inner) {
      return std::unique_ptr<companions::CharacterVoiceSession>(new ReportingSession(std::move(inner)));
    };
    auto made = std::make_unique<ReportingCompanions>(std::make_unique<companions::CompanionCall>(std::move(deps), *voicePointer));
    reporting = made.get();
    return made;
  };
  auto voice = std::make_unique<voice::VoiceManager>(*loop, services);
  voicePointer = voice.get();
  voice->configureAvatars();
  if (!reporting) co_return AfterSignIn{failCompanion("companions are not available")};
  companions::AvatarViewModel& avatar = reporting->call().avatarViewModel();

  // Resources, the engine and the character.
  bool loaded = false;
  avatar.ensureRequiredResourcesLoaded([&loaded] { loaded = true; });
  const std::function<bool()> resourcesLoaded = [&] { return loaded; };
  (void)co_await root::waitUntil(loop, &resourcesLoaded, 30s);
  if (avatar.config && !avatar.config->character(id)) co_return AfterSignIn{failCompanion("the companion " + id + " did not load")};
  const std::function<bool()> characterShown = [&] { return loaded && engine.characterSceneIdActive().has_value(); };
  if (bool shown = co_await root::waitUntil(loop, &characterShown, 30s); !shown) {
    co_return AfterSignIn{failCompanion("the companion " + id + " did not load")};
  }
  reportCompanion("resources: " + avatar.assetsDir.value_or("").string() + ", " + avatar.modelsDir.value_or("").string());
  reportCompanion("scene: " + std::to_string(*engine.characterSceneIdActive()));

  // The call: the opening line, then each typed turn once the reply played.
  int replies = 0;
  runtime::CancellableSet subscriptions;
  // A reply is reported once it has played: the text the companion's
  // messages gained since the last report. (A reply the companion gives
  // unasked, after a silence, continues the message before it.)
  std::map<std::string, std::string> texts;
  std::map<std::string, std::size_t> shown;
  std::optional<std::string> latest;
  voice->receivedZorbMessagePublisher.sink([&](const voice::ZorbSpeechMessage& m) {
    if (m.text.empty()) return;
    texts[m.id.uuidString()] = m.text;
    latest = m.id.uuidString();
  }).store(subscriptions);
  voice->playbackDone.sink([&](bool done) {
    if (!done || !latest) return;
    const std::string& text = texts[*latest];
    std::size_t& from = shown[*latest];
    if (from > text.size()) from = 0;
    const auto first = text.find_first_not_of(" \n", from);
    from = text.size();
    if (first == std::string::npos) return;
    ++replies;
    reportCompanion("reply: " + text.substr(first));
  }).store(subscriptions);
  voice->startSession();
  std::optional<std::string> failure;
  const std::function<bool()> connected = [&] { return voice->isConnected.value(); };
  if (bool ok = co_await root::waitUntil(loop, &connected, 30s); !ok) failure = "the call did not connect";
  const std::function<bool()> opened = [&] { return replies > 0 && voice->playbackDone.value(); };
  if (!failure) {
    if (bool ok = co_await root::waitUntil(loop, &opened, 30s); !ok) reportCompanion("no opening line");
  }
  for (const std::string& text : job->options.say) {
    if (failure) break;
    const int before = replies;
    reportCompanion("you: " + text);
    voice->sendTextMessage(text);
    const std::function<bool()> answered = [&] { return replies > before && voice->playbackDone.value(); };
    if (bool ok = co_await root::waitUntil(loop, &answered, 60s); !ok) failure = "no reply in time";
  }
  const std::function<bool()> never = [] { return false; };
  if (!failure) (void)co_await root::waitUntil(loop, &never, 3s);  // the last turn's detection and update
  if (!failure && job->options.awaitFollowUp) {
    // Nobody speaks: the companion picks the talk up again on its own.
    const int before = replies;
    reportCompanion("silence");
    const std::function<bool()> followedUp = [&] { return replies > before && voice->playbackDone.value(); };
    if (bool ok = co_await root::waitUntil(loop, &followedUp, 40s); !ok) failure = "no follow-up after the silence";
  }
  if (avatar.userManager() && (id == "mirel" || id == "domric")) {
    reportCompanion("relationship experience: " + std::to_string(avatar.userManager()->currentRelationshipExp()));
  }
  if (!failure && job->options.png) {
    if (Result<void> drawn = drawCompanionScreen(engine, avatar, id, startExperience, job->options); !drawn) {
      failure = "the companion screen was not drawn: " + drawn.error().describe();
    } else {
      std::printf("%s\n", job->options.png->c_str());
      std::fflush(stdout);
    }
  }
  const std::optional<std::string> conversation = voice->conversationId;
  voice->endSession();
  subscriptions.clear();
  // A stopped call asks nothing more of the scene: anything reported after
  // "call stopped" is a task the stop missed.
  (void)co_await root::waitUntil(loop, &never, 3s);
  std::string calls = engine.bridge().engineCallLog();
  for (std::size_t start = 0; start < calls.size();) {
    std::size_t end = calls.find('\n', start);
    if (end == std::string::npos) end = calls.size();
    if (end > start) reportCompanion("engine: " + calls.substr(start, end - start));
    start = end + 1;
  }
  voice.reset();
  if (conversation) reportCompanion("conversation: " + *conversation);
  if (failure) co_return AfterSignIn{failCompanion(*failure)};
  co_return AfterSignIn{0};
}

}  // namespace

void startCompanionJob(runtime::MainLoop& loop, const foundation::AppHome& home, CompanionJobOptions options,
                       std::function<void(int status)> done) {
  auto job = std::make_shared<CompanionJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  job->home = &home;
  job->backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
  if (!job->backend->start()) return job->done(failCompanion("the development backend did not start"));
  job->web = std::make_unique<devbackend::DevWebServer>();
  job->peer = job->backend->makeRealtimeVoicePeer({});
  job->peer->serveOn(*job->web);
  devbackend::serveCompanionDialogue(*job->web, job->backend->accounts());
  devbackend::serveCompanionMedia(*job->web, job->backend->accounts());
  if (!job->web->start()) return job->done(failCompanion("the realtime voice peer did not start"));
  const fs::path sessionRoot = home.root() / "companion" / "session";
  std::error_code cleared;
  fs::remove_all(sessionRoot, cleared);
  Result<foundation::AppHome> sessionHome = foundation::AppHome::open(sessionRoot);
  if (!sessionHome) return job->done(failCompanion("the session home cannot be made: " + sessionHome.error().describe()));
  job->sessionHome = std::move(*sessionHome);
  SessionJobOptions session;
  session.backend = BackendOrigin{"http", "127.0.0.1", job->backend->port()};
  // The job's own development backend trusts any Google identity: the
  // companion service answers signed-in callers only.
  session.googleIdToken = "companion-caller@example.com";
  session.afterSignIn = [loop = &loop, job](std::shared_ptr<session::ZorbModel> model) {
    return converseWithCompanion(loop, job, std::move(model));
  };
  startSessionJob(loop, *job->sessionHome, std::move(session), [job](int status) {
    auto finish = std::move(job->done);
    job->web.reset();
    job->peer.reset();
    job->backend.reset();
    finish(status);
  });
}

}  // namespace zorb::tools
