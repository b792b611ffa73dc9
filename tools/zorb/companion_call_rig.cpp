#include "tools/zorb/companion_call_rig.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/characters/companion_games.h"
#include "app/companions/characters/game_scene.h"
#include "app/companions/characters/heartbeat_haptic.h"
#include "app/models/answer_card_payloads.h"
#include "app/shell/managers/user_manager.h"
#include "app/ui/odr_manager.h"
#include "app/voice/session/voice_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/on_demand_resources.h"
#include "platform/foundation/user_defaults.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/companion_media_routes.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "app/root/companion_call_support.h"
#include "tools/devbackend/companion_flag_values.h"
#include "app/root/companion_game_parts.h"

namespace zorb::tools {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The microphone's silence before the user speaks: the session is up by then.
constexpr auto kMicrophoneLead = 2s;

}  // namespace

struct CompanionCallRig::Parts {
  fs::path folder;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  std::unique_ptr<featureflags::FeatureFlagClient> flags;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<shell::UserManager> users;
  std::unique_ptr<foundation::LocalOnDemandResources> onDemand;
  std::unique_ptr<appui::ODRManager> odr;
  std::unique_ptr<companions::RenderingEngineManager> engine;
  std::unique_ptr<companions::AnimationReviewController> review;
  companions::HapticsEngine haptics;
  audio::AudioSession audioSession;
  std::unique_ptr<voice::VoiceManager> voice;
  companions::CompanionCall* call = nullptr;
  std::string companionId;

  ~Parts() {
    if (voice) voice->endSession();
    voice.reset();
    review.reset();
    engine.reset();
    web.reset();
    peer.reset();
    backend.reset();
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

CompanionCallRig::CompanionCallRig(std::function<void(const std::string&)> print)
    : print_(std::move(print)), parts_(std::make_unique<Parts>()) {
  if (!print_) print_ = [](const std::string&) {};
}

CompanionCallRig::~CompanionCallRig() {
  if (parts_ && parts_->voice) parts_->voice->endSession();
  loop_.runUntilIdle();
  parts_.reset();
}

bool CompanionCallRig::serveUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto realStart = std::chrono::steady_clock::now();
  const auto virtualStart = clock_.now();
  while (!done()) {
    const auto passed = clock_.now() - virtualStart;
    if (passed > bound) return false;
    loop_.advance(10ms);
    // Virtual time never runs ahead of real time: the peer and the
    // encoders keep real time on their threads.
    const auto ahead = (clock_.now() - virtualStart) - (std::chrono::steady_clock::now() - realStart);
    if (ahead > 0ms) std::this_thread::sleep_for(ahead);
  }
  return true;
}

Result<CompanionCallRecord> CompanionCallRig::call(const CompanionCallOptions& options) {
  Parts& p = *parts_;
  if (p.voice) return Error("companion_call", "the call has been held already");
  p.companionId = options.companionId;
  std::error_code ec;
  p.folder = fs::temp_directory_path() / ("zorb-companion-call-" + std::to_string(::getpid()));
  fs::remove_all(p.folder, ec);
  fs::create_directories(p.folder / "tmp", ec);
  if (ec) return Error("companion_call", "cannot make " + p.folder.string() + ": " + ec.message());

  // The development backend: the realtime voice peer and the companion services.
  p.backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
  if (!p.backend->start()) return Error("companion_call", "the development backend did not start");
  p.web = std::make_unique<devbackend::DevWebServer>();
  p.peer = p.backend->makeRealtimeVoicePeer({});
  p.peer->serveOn(*p.web);
  devbackend::serveCompanionDialogue(*p.web, p.backend->accounts());
  devbackend::serveCompanionMedia(*p.web, p.backend->accounts());
  if (!p.web->start()) return Error("companion_call", "the realtime voice peer did not start");

  // Flags: the companion configuration, the gate and the voice socket.
  devbackend::writeCompanionFlagValues(p.folder / "flags.json", {.voiceURL = p.web->webSocketURL("/realtime")});
  p.flags = std::make_unique<featureflags::FeatureFlagClient>(loop_.clock());
  featureflags::FeatureFlagOptions flagOptions;
  flagOptions.overridePath = (p.folder / "flags.json").string();
  p.flags->start("companion-call", std::nullopt, flagOptions, [](std::optional<std::string>) {});
  if (p.flags->getDynamicConfig("avatar_config_domric").value.empty()) {
    return Error("companion_call", "no companion configuration");
  }

  auto defaults = foundation::UserDefaults::open(p.folder / "settings.json");
  if (!defaults) return defaults.error();
  p.defaults = std::move(*defaults);
  const std::string id = options.companionId;
  shell::UserManagerDependencies userDependencies;
  userDependencies.loop = &loop_;
  userDependencies.store = p.defaults.get();
  userDependencies.flags = p.flags.get();
  userDependencies.selectedCompanionID = [id] { return std::optional<std::string>(id); };
  auto print = print_;
  userDependencies.log = [print](std::string_view line, telemetry::LogLevel level) {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) print(std::string(line));
  };
  p.users = shell::UserManager::create(std::move(userDependencies));

  // The on-demand resources (the shipped set), the engine and the recorder.
  const fs::path shipped = root::companionPathFromEnvironment("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR);
  if (Result<void> staged = root::stageCompanionResources(shipped, p.folder / "store"); !staged) return staged.error();
  p.onDemand = std::make_unique<foundation::LocalOnDemandResources>(
      loop_, p.folder / "store",
      std::map<std::string, std::string>{{"AssetBundles", appui::ODRManager::kAssetBundlesTag},
                                         {"Models", appui::ODRManager::kModelsTag}});
  p.onDemand->requiredVersion = appui::ODRManager::kDefaultVersion;
  p.odr = std::make_unique<appui::ODRManager>(loop_, loop_, *p.onDemand, p.folder / "support");
  companions::RenderingEngineManager::Settings engineSettings;
  engineSettings.pluginPath = root::companionPathFromEnvironment("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH);
  engineSettings.temporaryDirectory = p.folder / "tmp";
  p.engine = std::make_unique<companions::RenderingEngineManager>(loop_, engineSettings, nullptr,
                                                                   [print](const std::string& line) { print(line); });
  if (!p.engine->isAvailable()) return Error("companion_call", "the companion engine is not available");
  p.review = std::make_unique<companions::AnimationReviewController>(loop_, *p.engine, loop_, p.defaults.get());

  // The devices: the microphone hears the user after a lead of silence.
  audio::VirtualAudioDevices devices;
  devices.outputSampleRate = 24000;
  devices.playbackWavPath = (p.folder / "call.wav").string();
  if (options.userSpeech) {
    std::vector<float> heard(static_cast<std::size_t>(24000 * std::chrono::duration<double>(kMicrophoneLead).count()), 0);
    heard.insert(heard.end(), options.userSpeech->begin(), options.userSpeech->end());
    devices.capture.kind = audio::CaptureSource::Kind::samples;
    devices.capture.format = {24000, 1};
    devices.capture.samples = audio::PcmBuffer::mono(24000, heard);
  }

  voice::VoiceManager::Services services;
  services.log = [print](std::string_view line, telemetry::LogLevel level) {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) print(std::string(line));
  };
  featureflags::FeatureFlagClient* flags = p.flags.get();
  services.checkGate = [flags](std::string_view gate) { return flags->checkGate(std::string(gate)); };
  services.voiceModeConfig = [flags]() -> std::optional<foundation::Json> {
    return foundation::orderedJson(flags->getDynamicConfig("voice_mode_config").value);
  };
  services.socketFactory = websocket::WebSocketClient::factory({}, loop_);
  runtime::MainLoop* loop = &loop_;
  services.makeAudioEngine = [loop, devices] { return std::make_unique<audio::AudioEngine>(*loop, devices); };
  services.audioSession = &p.audioSession;
  const fs::path bundle = root::companionPathFromEnvironment("ZORB_COMPANION_BUNDLE", ZORB_COMPANION_BUNDLE_DIR);
  services.bundleDirectory = bundle;
  services.parseCard = [loop](const std::string& json) { return models::parseZorbCard(json, models::Date::now(loop->clock())); };
  services.supportsHaptics = false;
  services.hasMainViewModel = true;
  services.selectedCompanionID = [id] { return std::optional<std::string>(id); };
  services.defaults = p.defaults.get();
  Parts* parts = &p;
  const std::string serviceURL = p.web->baseURL();
  services.makeCompanions = [parts, loop, print, bundle, serviceURL]() -> std::unique_ptr<voice::VoiceCompanions> {
    if (!parts->voice) return nullptr;
    companions::CompanionCall::Dependencies deps;
    const std::string companion = parts->companionId;
    deps.model.loop = loop;
    deps.model.flags = parts->flags.get();
    deps.model.userManager = parts->users.get();
    deps.model.defaults = parts->defaults.get();
    deps.model.selectedCompanionID = [companion] { return std::optional<std::string>(companion); };
    deps.model.engine = parts->engine.get();
    deps.model.odr = parts->odr.get();
    auto line = [print](std::string_view text) { print(std::string(text)); };
    deps.model.print = line;
    deps.model.logError = line;
    deps.review = parts->review.get();
    deps.controller.loop = loop;
    deps.controller.defaults = parts->defaults.get();
    deps.controller.bundleResource = [bundle](const std::string& name) -> std::optional<fs::path> {
      fs::path file = bundle / fs::path(name).filename();
      return fs::exists(file) ? std::optional<fs::path>(file) : std::nullopt;
    };
    deps.controller.print = line;
    root::CompanionGameParts gameParts{loop, serviceURL, [] { return std::optional<session::Credentials>(); }, line,
                                 parts->folder};
    deps.makeGames = [parts, gameParts](companions::AvatarViewModel& model,
                                        std::shared_ptr<companions::GameEventChannel> channel,
                                        std::shared_ptr<companions::MessagesStore> transcript,
                                        companions::CharacterVoiceSession& session) {
      companions::GameServices games =
          root::companionGameServices(gameParts, model, std::move(channel), std::move(transcript), session);
      games.scene = std::make_shared<companions::EngineGameScene>(parts->engine.get(), &session);
      games.haptics = &parts->haptics;
      return companions::makeCompanionGames(games);
    };
    auto made = std::make_unique<companions::CompanionCall>(std::move(deps), *parts->voice);
    parts->call = made.get();
    return made;
  };
  p.voice = std::make_unique<voice::VoiceManager>(loop_, services);
  p.voice->configureAvatars();
  if (!p.call) return Error("companion_call", "companions are not available");

  // The companion's resources and character.
  companions::AvatarViewModel& avatar = p.call->avatarViewModel();
  bool loaded = false;
  avatar.ensureRequiredResourcesLoaded([&loaded] { loaded = true; });
  if (!serveUntil([&] { return loaded && p.engine->isUnityViewReady(); }, 30s) ||
      (avatar.config && !avatar.config->character(id))) {
    return Error("companion_call", "the companion " + id + " did not load");
  }

  // The call: no opening line; the user speaks and the companion answers.
  int replies = 0;
  runtime::CancellableSet subscriptions;
  p.voice->playbackDone.sink([&](bool done) {
    if (done) ++replies;
  }).store(subscriptions);
  p.call->setSkipNextIntro(true);
  p.voice->startSession();
  if (!serveUntil([&] { return p.voice->isConnected.value(); }, 30s)) return Error("companion_call", "the call did not connect");
  // The given reply speech is for the answer to the user: it is handed to
  // the peer once the user has begun to speak.
  bool handed = !options.replySpeech;
  auto speaking = [&] {
    for (const auto& c : p.peer->connections()) {
      if (std::find(c.sentTypes.begin(), c.sentTypes.end(), "input_audio_buffer.speech_started") != c.sentTypes.end()) {
        return true;
      }
    }
    return false;
  };
  if (!options.userSpeech) {
    // No voice: the user types a greeting, answered with the given speech.
    if (!handed) p.peer->speakNextReply(*options.replySpeech);
    handed = true;
    p.voice->sendTextMessage("Hello");
  }
  const bool answered = serveUntil(
      [&] {
        if (!handed && speaking()) {
          p.peer->speakNextReply(*options.replySpeech);
          handed = true;
        }
        return replies > 0 && p.voice->playbackDone.value();
      },
      90s);
  if (!answered) return Error("companion_call", "the companion did not answer");
  const auto tail = std::chrono::duration_cast<std::chrono::seconds>(options.tail) + 1s;
  const auto until = clock_.now() + options.tail;
  serveUntil([&] { return clock_.now() >= until; }, tail);

  CompanionCallRecord record;
  for (const auto& c : p.peer->connections()) {
    for (const auto& t : c.transcripts) record.heard += (record.heard.empty() ? "" : " ") + t;
    for (const auto& r : c.replies) record.reply += (record.reply.empty() ? "" : " ") + r;
  }
  record.conversationId = p.voice->conversationId;

  // The voice screen's capture: the call ends and the recorder opens its review.
  p.voice->switchToCaptureMode();
  if (!serveUntil([&] { return p.voice->showCharacterShareSheet.value(); }, 20s)) {
    return Error("companion_call", "the call's review did not open");
  }
  subscriptions.clear();
  return record;
}

runtime::MainLoop& CompanionCallRig::loop() { return loop_; }
companions::RenderingEngineManager& CompanionCallRig::engine() { return *parts_->engine; }
companions::AnimationReviewController& CompanionCallRig::review() { return *parts_->review; }
companions::AvatarViewModel& CompanionCallRig::avatarViewModel() { return parts_->call->avatarViewModel(); }
companions::CompanionCall& CompanionCallRig::companionCall() { return *parts_->call; }
voice::VoiceManager& CompanionCallRig::voice() { return *parts_->voice; }
shell::UserManager& CompanionCallRig::users() { return *parts_->users; }
devbackend::RealtimeVoicePeer& CompanionCallRig::peer() { return *parts_->peer; }
const fs::path& CompanionCallRig::folder() const { return parts_->folder; }

}  // namespace zorb::tools
