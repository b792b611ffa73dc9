// The main screen's test bed: a main view model over a real conversation
// store and user manager on a virtual-time main loop, with a real feature
// flag client (its values written to an override file), a real voice
// session on scripted sockets made at its first use, and companion objects
// that record what the model asks of them; it records what the model logs
// and the events it sends.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/store_fixture.h"
#include "app/shell/main/main_view_model.h"
#include "platform/audio/audio_engine.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::shell::testing {

struct RecordedEvent {
  std::string name;
  foundation::Json properties;
};

// Companion objects with a fixed character list; every request written down.
class RecordingCompanions final : public MainCompanions {
 public:
  std::vector<CompanionCharacter> all{{"mirel", "Mirel", "v-mirel", false, R"({"id":"mirel","name":"Mirel"})"},
                                      {"tolbek", "Tolbek", "v-tolbek", false, R"({"id":"tolbek","name":"Tolbek"})"},
                                      {"bad_tolbek", "Bad Tolbek", "v-bad", true,
                                       R"({"id":"bad_tolbek","name":"Bad Tolbek","nsfw":true})"}};
  std::vector<std::string> hidden;  // ids the user may not see
  bool configured = true;
  bool resourcesReady = true;
  bool onDevice = true;
  std::map<std::string, std::string> prompts{{"mirel", "You are Mirel."}};
  std::vector<std::string> calls;
  // Resource waits not yet answered.
  std::vector<std::function<void()>> pendingResources;

  bool hasConfiguration() const override { return configured; }
  std::vector<CompanionCharacter> characters() const override { return all; }
  std::vector<CompanionCharacter> visibleCharacters() const override {
    std::vector<CompanionCharacter> out;
    for (const auto& c : all) {
      if (std::find(hidden.begin(), hidden.end(), c.id) == hidden.end()) out.push_back(c);
    }
    return out;
  }
  std::optional<std::string> systemPrompt(const std::string& id) const override {
    auto it = prompts.find(id);
    return it == prompts.end() ? std::nullopt : std::optional(it->second);
  }
  bool allRequiredResourcesLoaded() const override { return resourcesReady; }
  bool resourcesOnDevice() const override { return onDevice; }
  void ensureRequiredResourcesLoaded(std::function<void()> then) override {
    calls.push_back("ensure resources");
    if (then) pendingResources.push_back(std::move(then));
  }
  void loadCompanionResources(const std::string& version) override { calls.push_back("load resources " + version); }
  void unloadCharacter() override { calls.push_back("unload"); }
  void stopCharacterController() override { calls.push_back("stop controller"); }
  void loadSelectedCharacter() override { calls.push_back("load character"); }
  void startAnimationConversation() override { calls.push_back("start animation"); }
  void stopAnimationConversation() override { calls.push_back("stop animation"); }
  void setNotificationFollowup(std::optional<models::CompanionFollowup> f) override {
    calls.push_back(f ? "follow-up " + f->companionId : "no follow-up");
  }
  void setLoadedFromTextChat(bool loaded) override { calls.push_back(loaded ? "from text chat" : "not from text chat"); }
};

class MainScreenFixture : public chat::testing::StoreFixture, public ::testing::Test {
 public:
  MainScreenFixture() {
    defaults = foundation::UserDefaults::open(folder.path() / "settings.json").value();
    UserManagerDependencies u;
    u.loop = &loop;
    u.store = defaults.get();
    users = UserManager::create(std::move(u));
    setFlags(foundation::Json::object());
  }

  // The flag client's values: {"feature_gates": ..., "dynamic_configs": ...,
  // "param_stores": ...}.
  void setFlags(const foundation::Json& values) {
    const auto file = folder.path() / "flags.json";
    std::ofstream(file) << values.dump();
    featureflags::FeatureFlagOptions options;
    options.overridePath = file.string();
    flags.start("test-key", std::nullopt, options, nullptr);
  }
  // The voice-mode configuration with a realtime address and two voices.
  static foundation::Json voiceFlags(foundation::Json gates = foundation::Json::object()) {
    return foundation::Json{
        {"feature_gates", gates},
        {"dynamic_configs",
         {{"voice_mode_config",
           {{"voiceUrl", "ws://voice.test/realtime"},
            {"voices", {{{"id", "v1"}, {"name", "Ara"}, {"description", "warm"}}, {{"id", "v2"}, {"name", "Rex"}, {"description", "plain"}}}},
            {"personalities", {{{"id", "assistant"}, {"title", "Assistant"}, {"prompt", "Help."}, {"isCustom", false}}}},
            {"allowCustomPrompt", true}}}}}};
  }

  voice::VoiceManager* makeVoice() {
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

  std::shared_ptr<MainViewModel> makeModel() {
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

  std::vector<RecordedEvent> eventsNamed(const std::string& name) const {
    std::vector<RecordedEvent> out;
    for (const auto& e : events) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }

  foundation::testing::TempFolder folder;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<UserManager> users;
  ViewModel viewModel{std::nullopt, &loop};
  featureflags::FeatureFlagClient flags{clock};
  websocket::ScriptedWebSockets sockets;
  audio::AudioSession audioSession;
  std::unique_ptr<voice::VoiceManager> voice;
  std::vector<std::string> voiceLines;
  bool withVoice = true;
  RecordingCompanions companions;
  bool withCompanions = false;
  // Whether the app hands companion objects in at all.
  bool offerCompanions = true;
  bool signedIn = true;
  std::optional<std::string> appVersion = std::string("2.5.0");
  bool temporaryChat = false;
  // The session model's birth-year prompt requests.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>> ageRequests;
  int reloads = 0;
  int activeTimes = 0;
  std::vector<std::string> imageCalls;
  std::vector<std::string> lines;
  std::vector<RecordedEvent> events;
};

}  // namespace zorb::shell::testing
