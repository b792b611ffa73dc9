/*
 * Builds gallery screens of the companion bar and the voice settings around a voice session that
 * runs on scripted sockets, virtual audio devices and a virtual clock. Each screen takes a fresh
 * rig, whose constructor wires the session, the user manager and a set of subjects into one
 * environment. The screen then sets flags on the rig, and only afterwards builds its view from
 * that environment. Once shown, a task moves the rig's clock on. The environment points back into
 * its rig, so the rig must outlive the nodes.
 */
#include "app/voice/screen/voice_bar_gallery_screens.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/screen/voice_chat_input_view.h"
#include "app/voice/screen/voice_settings_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::voice {

using namespace ui::nodes;
using input::CredentialsKind;

namespace {

// The rig stores "Ember" as the selected voice and "calm" as the personality, so a voice of that
// name and a personality of that id must stay in this list.
constexpr const char* kConfig = R"({
  "voices": [{"id": "1", "name": "Ember", "description": "Warm and bright"},
             {"id": "2", "name": "Flint", "description": "Calm and low"},
             {"id": "3", "name": "Sol", "description": "Clear"}],
  "personalities": [{"id": "calm", "title": "Calm", "prompt": "Be calm", "icon": "moon"},
                    {"id": "storyteller", "title": "Storyteller", "prompt": "Tell stories", "icon": "book.closed"},
                    {"id": "coach", "title": "Coach", "prompt": "Push me", "icon": "star"}],
  "allowCustomPrompt": true
})";

// One voice session with the bars' environment around it.
struct VoiceBarRig {
  // First, so that it is removed once everything that writes there has gone.
  foundation::ScratchFolder folder{"zorb-voice-bars"};
  // Members are destroyed in reverse order, so the declaration order is a rule: the loop refers to
  // the clock, and the voice and user managers are given the loop or the raw defaults pointer, so
  // they come later and go first.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  websocket::ScriptedWebSockets sockets;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::unique_ptr<voice::VoiceManager> voice;
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<voice::VoiceScreenEnvironment> env = std::make_shared<voice::VoiceScreenEnvironment>();
  std::vector<std::string> gates;
  std::optional<std::string> companion;
  std::map<std::string, ui::Rect> hitTest;
  // The environment keeps the addresses of these subjects and callbacks that capture the rig, so a
  // rig must stay where it was built.
  runtime::CurrentValueSubject<bool> presented{false}, companionsPage{false}, transcribing{false}, temporary{false},
      ttsOpen{false}, settingsShown{false};
  runtime::CurrentValueSubject<std::optional<ui::Size>> barSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<models::Typeaheads>> typeaheads{std::nullopt};
  runtime::TextSubject composerText;
  runtime::CurrentValueSubject<std::vector<std::string>> generating{{}};
  runtime::CurrentValueSubject<std::string> selected{"local-1"};
  runtime::CurrentValueSubject<CredentialsKind> credentials{CredentialsKind::authed};

  VoiceBarRig() {
    if (auto opened = foundation::UserDefaults::open(folder / "settings.json")) defaults = std::move(*opened);
    voice::VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.defaults = defaults.get();
    s.voiceModeConfig = []() -> std::optional<foundation::Json> { return foundation::parseJsonOrDiscarded(kConfig); };
    s.socketFactory = sockets.factory();
    // The engine is made on the rig's own loop, so it shares the virtual time of the voice
    // session.
    s.makeAudioEngine = [this] { return std::make_unique<audio::AudioEngine>(loop, audio::VirtualAudioDevices{}); };
    voice = std::make_unique<voice::VoiceManager>(loop, s);
    chat::UserManagerDependencies d;
    // The same store as the voice manager's, so both work on one set of settings.
    d.store = defaults.get();
    users = chat::UserManager::create(std::move(d));
    // The voice is stored by its name, the personality by its id.
    users->set(chat::keys::voiceModeSelectedVoice, std::string("Ember"));
    users->set(chat::keys::voicePersonalityID, std::optional<std::string>("calm"));

    auto& e = *env;
    e.voiceManager = voice.get();
    e.user.userManager = users;
    // Read at each call, like the gates below, so a screen can still set the companion after the
    // rig is constructed.
    e.companions.selectedCompanionID = [this] { return companion; };
    // One subject serves both flags: sending true shows the companions page and presents the
    // character together.
    e.mainScreen.companionsPageShown = &companionsPage;
    e.mainScreen.isCharacterPresented = &companionsPage;
    e.mainScreen.isVoicePresented = &presented;
    e.checkGate = [this](std::string_view g) {
      for (const auto& name : gates) {
        if (name == g) return true;
      }
      return false;
    };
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
    // With the rig's starting values, not temporary and authed, the answer depends on the send
    // button's mode alone.
    e.composer.canStartVoiceMode = [](bool temporaryChat, CredentialsKind c, input::SendButtonMode mode) {
      return !temporaryChat && c == CredentialsKind::authed && mode == input::SendButtonMode::empty;
    };
    e.composer.textToSpeechIsOpen = &ttsOpen;
    // Both composers are plain text rows 52 points high in place of an input field; they take no
    // typing.
    e.toolbar.chatComposer = [](CredentialsKind) {
      return HStack({Text("Ask anything").foregroundColor(ui::Color::system(ui::SystemColor::placeholderText)), Spacer()})
          .padding(ui::Edge::horizontal, 16)
          .frame(std::nullopt, 52);
    };
    e.toolbar.companionComposer = [](CredentialsKind, ui::Binding<bool>) {
      return HStack({Text("Message Ara").foregroundColor(ui::Color::system(ui::SystemColor::placeholderText)), Spacer()})
          .padding(ui::Edge::horizontal, 16)
          .frame(std::nullopt, 52);
    };
    e.toolbar.presetsView = [] {
      return HStack({.spacing = 8}, {Text("Plan a trip").padding(10).background(ui::Color::system(ui::SystemColor::secondarySystemBackground)),
                                     Text("Explain a concept").padding(10).background(ui::Color::system(ui::SystemColor::secondarySystemBackground))});
    };
    e.toolbar.storedThemeMode = [] { return models::ThemeMode::normal; };
    e.toolbar.updateThemeMode = [](models::ThemeMode) {};
    e.mainScreen.isVoiceSettingsPresented = &settingsShown;
    e.user.voicePersonalityID = [this] { return users->get(chat::keys::voicePersonalityID); };
    e.user.voiceModeSelectedVoice = [this] { return users->get(chat::keys::voiceModeSelectedVoice); };
  }
};

// Each call adds a separate rig, so screens share no state. The static list keeps rigs alive for
// the nodes that point into them, and the unique_ptr keeps a returned reference valid when the
// vector grows.
VoiceBarRig& newRig() {
  static std::vector<std::unique_ptr<VoiceBarRig>> rigs;
  rigs.push_back(std::make_unique<VoiceBarRig>());
  return *rigs.back();
}

ui::Node onBackground(ui::Node content, VoiceBarRig& rig) {
  VoiceBarRig* r = &rig;
  // The task holds a plain pointer, which relies on newRig keeping the rig. Advancing by 500 ms
  // lets work due within that virtual time run without waiting for real time.
  return ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(), content})
      .task([r] { r->loop.advance(std::chrono::milliseconds(500)); });
}

// The companion call bar; `prepare` runs before it shows.
ui::Node bar(std::function<void(VoiceBarRig&)> prepare) {
  VoiceBarRig& rig = newRig();
  rig.companion = "ara";
  // Runs after the companion is set, so it may replace it, and before the view is built, so the
  // first evaluation already sees its changes. An empty function is allowed.
  if (prepare) prepare(rig);
  voice::VoiceInputBarOptions options{.showPresets = false, .hitTestTag = "Companion"};
  return onBackground(VStack({Spacer(), voice::CompanionCallInputView(options, rig.env)}), rig);
}

}  // namespace

// With nothing prepared, `presented` stays false and the bar shows outside a call.
ui::Node voiceBarCompanionTextScreen() { return bar({}); }

ui::Node voiceBarCompanionCallScreen() {
  // The three sends put the page, the call and the mute switch in place before the bar is built.
  return bar([](VoiceBarRig& rig) {
    rig.companionsPage.send(true);
    rig.presented.send(true);
    rig.voice->switches().muted().send(true);
  });
}

ui::Node voiceSettingsCompanionScreen() {
  VoiceBarRig& rig = newRig();
  // checkGate answers true for exactly these two names and false for others.
  rig.gates = {"ios_advanced_listening", "voice_mode_objects_highlighting_enabled"};
  rig.companion = "ara";
  rig.companionsPage.send(true);
  return onBackground(voice::VoiceSettingsView(rig.env, std::make_shared<voice::VoiceSettingsViewModel>(nullptr)), rig);
}

}  // namespace zorb::voice
