// A voice session on the virtual clock with scripted sockets and virtual
// audio, the voice screens' environment around it (gates, settings,
// analytics and the main screen's calls written down), and a headless
// window to show the screens in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/voice/screen/voice_screen_environment.h"
#include "app/voice/session/voice_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/websocket/scripted_web_socket.h"
#include "platform/foundation/user_defaults.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice::testing {

struct LoggedEvent {
  std::string name;
  telemetry::AnalyticsProperties properties;
  telemetry::Trackers trackers;
};

// A root whose content is rebuilt from `make` whenever `changed()` is called.
class Rebuild : public ui::ObservableObject {
 public:
  void changed() { objectWillChange(); }
};

// Reads the dynamic config "voice_mode_config" from `text` (none: not
// loaded) each time it is called; text that is not JSON reads as discarded.
// `text` must outlive the reader.
std::function<std::optional<foundation::Json>()> voiceModeConfigReader(const std::optional<std::string>& text);

struct VoiceScreenRig {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  websocket::ScriptedWebSockets sockets;
  foundation::testing::TempFolder folder;
  // The settings store the voice session and the user manager share.
  std::unique_ptr<foundation::UserDefaults> defaults;
  // The dynamic config "voice_mode_config" (none: not loaded).
  std::optional<std::string> configText;
  std::unique_ptr<VoiceManager> voice;
  std::shared_ptr<VoiceScreenEnvironment> env = std::make_shared<VoiceScreenEnvironment>();

  std::set<std::string> gates;
  VoiceScreenSettings settings;
  std::optional<std::string> companionID;
  std::optional<std::vector<VoiceCompanionCharacter>> visible;
  std::optional<std::vector<models::VoicePreset>> presets;
  runtime::CurrentValueSubject<bool> companionsPage{false};
  runtime::CurrentValueSubject<bool> voicePresented{true};
  runtime::CurrentValueSubject<bool> characterPresented{false};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarSize{std::nullopt};
  std::vector<LoggedEvent> events;
  std::vector<std::optional<VoiceModeEntryPoint>> voiceStarts;
  int middlePageShown = 0;
  int haptics = 0;
  std::vector<std::pair<std::string, VoiceModeEntryPoint>> companionCalls;

  explicit VoiceScreenRig(std::optional<std::string> config = std::nullopt) : configText(std::move(config)) {
    defaults = std::move(*foundation::UserDefaults::open(folder.path() / "settings.json"));
    VoiceManager::Services s;
    s.defaults = defaults.get();
    s.voiceModeConfig = voiceModeConfigReader(configText);
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.socketFactory = sockets.factory();
    s.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    voice = std::make_unique<VoiceManager>(loop, s);

    env->voiceManager = voice.get();
    env->companions.selectedCompanionID = [this] { return companionID; };
    env->mainScreen.companionsPageShown = &companionsPage;
    env->mainScreen.isVoicePresented = &voicePresented;
    env->mainScreen.isCharacterPresented = &characterPresented;
    env->mainScreen.startNewAudioConversation = [this](std::optional<VoiceModeEntryPoint> e) { voiceStarts.push_back(e); };
    env->mainScreen.showMiddlePage = [this] { ++middlePageShown; };
    env->companions.startCompanionCallByID = [this](const std::string& id, VoiceModeEntryPoint e) {
      companionCalls.emplace_back(id, e);
    };
    env->companions.visibleCharacters = [this] { return visible; };
    env->toolbar.voiceChatInputSize = &toolbarSize;
    env->user.settings = [this] { return settings; };
    env->user.selectedPersonalityPresets = [this] { return presets; };
    env->checkGate = [this](std::string_view g) { return gates.count(std::string(g)) > 0; };
    env->logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                           const telemetry::Trackers& t) {
      events.push_back({name, p.value_or(telemetry::AnalyticsProperties{}), t});
    };
    env->system.mediumImpactHaptic = [this] { ++haptics; };
    env->currentYear = [] { return 2026; };
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
  }
};

// The sources the voice input bars follow, with a plain voice-start rule
// (signed in, not temporary, nothing typed, nothing running) and small
// stand-ins for the toolbar's own composer and read-aloud bar.
struct VoiceBarSources {
  std::map<std::string, ui::Rect> hitTest;
  runtime::CurrentValueSubject<std::optional<ui::Size>> barSize{std::nullopt};
  runtime::CurrentValueSubject<bool> transcribing{false}, temporary{false}, ttsOpen{false}, settingsShown{false};
  runtime::CurrentValueSubject<std::optional<models::Typeaheads>> typeaheads{std::nullopt};
  runtime::TextSubject composerText;
  runtime::CurrentValueSubject<std::vector<std::string>> generating{{}};
  runtime::CurrentValueSubject<std::string> selected{"a"};
  runtime::CurrentValueSubject<input::CredentialsKind> credentials{input::CredentialsKind::authed};
  std::vector<models::ThemeMode> themes;

  void attach(VoiceScreenEnvironment& e) {
    using namespace ui::nodes;
    e.toolbar.allowHitTest = &hitTest;
    e.toolbar.voiceChatInputSizeSink = &barSize;
    e.composer.isTranscribing = &transcribing;
    e.composer.isTemporaryChat = &temporary;
    e.composer.typeaheads = &typeaheads;
    e.composer.composerText = &composerText;
    e.composer.compositionIsEmpty = [this] { return composerText.value().empty(); };
    e.composer.generatingConversationLocalIDs = &generating;
    e.composer.selectedConversationLocalID = &selected;
    e.composer.credentials = &credentials;
    e.composer.canStartVoiceMode = [](bool temporaryChat, input::CredentialsKind c, input::SendButtonMode mode) {
      return !temporaryChat && c == input::CredentialsKind::authed && mode == input::SendButtonMode::empty;
    };
    e.composer.textToSpeechIsOpen = &ttsOpen;
    e.toolbar.textToSpeechBar = [] { return Text("Read aloud").padding(12).accessibilityIdentifier("ttsBar"); };
    e.toolbar.chatComposer = [](input::CredentialsKind) {
      return HStack({Text("Composer"), Spacer()}).padding(ui::Edge::horizontal, 16).frame(std::nullopt, 52).accessibilityIdentifier("composer");
    };
    e.toolbar.companionComposer = [composer = e.toolbar.chatComposer](input::CredentialsKind c, ui::Binding<bool>) {
      return composer(c);
    };
    e.toolbar.storedThemeMode = [] { return models::ThemeMode::light; };
    e.toolbar.updateThemeMode = [this](models::ThemeMode m) { themes.push_back(m); };
    e.mainScreen.isVoiceSettingsPresented = &settingsShown;
  }
};

// Whether a view found by `query` is there and visible.
inline bool shows(ui::TestApp& app, const ui::ViewQuery& query) {
  for (ui::View* v : app.findAll(query)) {
    if (app.isVisible(*v)) return true;
  }
  return false;
}

}  // namespace zorb::voice::testing
