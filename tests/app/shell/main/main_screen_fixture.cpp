#include "app/shell/main/main_screen_fixture.h"

#include <algorithm>
#include <fstream>

namespace zorb::shell::testing {

RecordingCompanions::RecordingCompanions()
    : all{{"mirel", "Mirel", "v-mirel", false, R"({"id":"mirel","name":"Mirel"})"},
          {"tolbek", "Tolbek", "v-tolbek", false, R"({"id":"tolbek","name":"Tolbek"})"},
          {"bad_tolbek", "Bad Tolbek", "v-bad", true, R"({"id":"bad_tolbek","name":"Bad Tolbek","nsfw":true})"}},
      prompts{{"mirel", "You are Mirel."}} {}

RecordingCompanions::~RecordingCompanions() = default;

bool RecordingCompanions::hasConfiguration() const { return configured; }

std::vector<CompanionCharacter> RecordingCompanions::characters() const { return all; }

std::vector<CompanionCharacter> RecordingCompanions::visibleCharacters() const {
  std::vector<CompanionCharacter> out;
  for (const auto& c : all) {
    if (std::find(hidden.begin(), hidden.end(), c.id) == hidden.end()) out.push_back(c);
  }
  return out;
}

std::optional<std::string> RecordingCompanions::systemPrompt(const std::string& id) const {
  auto it = prompts.find(id);
  return it == prompts.end() ? std::nullopt : std::optional(it->second);
}

bool RecordingCompanions::allRequiredResourcesLoaded() const { return resourcesReady; }

bool RecordingCompanions::resourcesOnDevice() const { return onDevice; }

void RecordingCompanions::ensureRequiredResourcesLoaded(std::function<void()> then) {
  calls.push_back("ensure resources");
  if (then) pendingResources.push_back(std::move(then));
}

void RecordingCompanions::loadCompanionResources(const std::string& version) {
  calls.push_back("load resources " + version);
}

void RecordingCompanions::unloadCharacter() { calls.push_back("unload"); }

void RecordingCompanions::stopCharacterController() { calls.push_back("stop controller"); }

void RecordingCompanions::loadSelectedCharacter() { calls.push_back("load character"); }

void RecordingCompanions::startAnimationConversation() { calls.push_back("start animation"); }

void RecordingCompanions::stopAnimationConversation() { calls.push_back("stop animation"); }

void RecordingCompanions::setNotificationFollowup(std::optional<models::CompanionFollowup> f) {
  calls.push_back(f ? "follow-up " + f->companionId : "no follow-up");
}

void RecordingCompanions::setLoadedFromTextChat(bool loaded) {
  calls.push_back(loaded ? "from text chat" : "not from text chat");
}

MainScreenFixture::MainScreenFixture() {
  defaults = foundation::UserDefaults::open(folder.path() / "settings.json").value();
  UserManagerDependencies u;
  u.loop = &loop;
  u.store = defaults.get();
  users = UserManager::create(std::move(u));
  setFlags(foundation::Json::object());
}

MainScreenFixture::~MainScreenFixture() = default;

void MainScreenFixture::setFlags(const foundation::Json& values) {
  const auto file = folder.path() / "flags.json";
  std::ofstream(file) << values.dump();
  featureflags::FeatureFlagOptions options;
  options.overridePath = file.string();
  flags.start("test-key", std::nullopt, options, nullptr);
}

foundation::Json MainScreenFixture::voiceFlags(foundation::Json gates) {
  return foundation::Json{
      {"feature_gates", gates},
      {"dynamic_configs",
       {{"voice_mode_config",
         {{"voiceUrl", "ws://voice.test/realtime"},
          {"voices", {{{"id", "v1"}, {"name", "Ara"}, {"description", "warm"}}, {{"id", "v2"}, {"name", "Rex"}, {"description", "plain"}}}},
          {"personalities", {{{"id", "assistant"}, {"title", "Assistant"}, {"prompt", "Help."}, {"isCustom", false}}}},
          {"allowCustomPrompt", true}}}}}};
}

voice::VoiceManager* MainScreenFixture::makeVoice() {
  if (voice) return voice.get();
  voice::VoiceManager::Services s;
  s.log = [this](std::string_view line, telemetry::LogLevel) { voiceLines.emplace_back(line); };
  s.checkGate = [this](std::string_view g) { return flags.checkGate(std::string(g)); };
  s.voiceModeConfig = [this]() -> std::optional<foundation::Json> {
    auto value = foundation::Json::parse(flags.getDynamicConfig("voice_mode_config").value.dump());
    if (value.empty()) return std::nullopt;
    return value;
  };
  s.credentials = [] { return session::Credentials::authed({.sessionCookie = "cookie-1"}); };
  s.defaults = &users->settings().store();
  s.socketFactory = sockets.factory();
  s.makeAudioEngine = [this] { return std::make_unique<audio::AudioEngine>(loop, audio::VirtualAudioDevices{}); };
  s.audioSession = &audioSession;
  s.hasMainViewModel = true;
  s.selectedConversationID = [this] { return store->list().selectedConversation().conversationID; };
  s.selectedCompanionID = [this] { return store->list().selectedCompanionID().value(); };
  voice = std::make_unique<voice::VoiceManager>(loop, s);
  return voice.get();
}

std::shared_ptr<MainViewModel> MainScreenFixture::makeModel() {
  MainViewModelDependencies d;
  d.loop = &loop;
  d.userManager = users;
  d.conversationsManager = store;
  d.viewModel = &viewModel;
  d.flags = &flags;
  d.isTemporaryChat = [this] { return temporaryChat; };
  d.endTemporaryChat = [this] { temporaryChat = false; };
  d.voiceManager = [this] { return withVoice ? makeVoice() : nullptr; };
  if (offerCompanions) d.companions = [this]() -> MainCompanions* { return withCompanions ? &companions : nullptr; };
  d.isSignedIn = [this] { return signedIn; };
  d.appVersion = appVersion;
  d.imageGeneration.reloadData = [this] { imageCalls.push_back("reload"); };
  d.imageGeneration.reset = [this] { imageCalls.push_back("reset"); };
  d.imageGeneration.setCameraRollLimit = [this](std::int64_t n) { imageCalls.push_back("camera roll " + std::to_string(n)); };
  d.imageGeneration.setHasCreatedAVideo = [this](bool made) { imageCalls.push_back(made ? "video made" : "no video"); };
  d.showAgeVerification = &ageRequests;
  d.requestReload = [this] { ++reloads; };
  d.logUserActiveTime = [this] { ++activeTimes; };
  d.log = [this](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); };
  d.event = [this](const std::string& name, const foundation::Json& properties) {
    events.push_back({name, properties});
  };
  return MainViewModel::create(std::move(d));
}

std::vector<RecordedEvent> MainScreenFixture::eventsNamed(const std::string& name) const {
  std::vector<RecordedEvent> out;
  for (const auto& e : events) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

}  // namespace zorb::shell::testing
