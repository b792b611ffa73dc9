#include "app/root/main_screen_parts.h"

#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_view_model.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "app/root/toolbar_services.h"
#include "app/root/voice_mode.h"
#include "app/root/companion_calls.h"

namespace zorb::root {

namespace {

// Analytics properties as the app's event hook takes them.
foundation::Json voiceEventProperties(const std::optional<telemetry::AnalyticsProperties>& properties) {
  foundation::Json json = foundation::Json::object();
  if (!properties) return json;
  for (const auto& [key, value] : *properties) {
    if (value) json[key] = telemetry::describeAnalyticsValue(*value);
  }
  return json;
}

}  // namespace

// The app's voice mode over the main screen's subjects and the user's
// settings; its realtime address comes from the "voice_mode_config" flag.
std::shared_ptr<AppVoiceMode> makeVoiceMode(const AppMainScreenParts& parts, const std::shared_ptr<session::ZorbModel>& session,
                                            const std::shared_ptr<shell::MainViewModel>& main,
                                            const std::shared_ptr<chat::ConversationsManager>& store,
                                            const std::shared_ptr<AppCompanionCalls>& companionCalls) {
  AppVoiceModeParts v;
  // The one voice session, taken through the main view model: it follows
  // the session from then on (the spoken turns go into the selected
  // conversation, the created conversation's id into its record).
  std::weak_ptr<shell::MainViewModel> weakMain = main;
  std::weak_ptr<AppCompanionCalls> weakCalls = companionCalls;
  v.sharedVoice = [weakMain, weakCalls]() -> voice::VoiceManager* {
    if (auto m = weakMain.lock()) return m->voiceMode().voiceManager();
    auto calls = weakCalls.lock();
    return calls ? calls->voiceManager() : nullptr;
  };
  v.loop = parts.loop;
  std::weak_ptr<session::ZorbModel> weakSession = session;
  v.credentials = [weakSession]() -> std::optional<session::Credentials> {
    auto s = weakSession.lock();
    return s ? s->credentials.value() : std::nullopt;
  };
  auto gate = parts.checkGate;
  v.checkGate = [gate](std::string_view name) { return gate && gate(std::string(name)); };
  const featureflags::FeatureFlagClient* flags = parts.flags;
  v.voiceModeConfig = [flags]() -> std::optional<foundation::Json> {
    if (!flags) return std::nullopt;
    return foundation::orderedJson(flags->getDynamicConfig("voice_mode_config").value);
  };
  v.users = main->userManager();
  v.audio = parts.audio;
  v.cameras = parts.cameras;
  v.cameraFeed = parts.cameraFeed;
  v.log = parts.log;
  auto event = parts.event;
  auto trackedEvent = parts.trackedEvent;
  v.logEvent = [event, trackedEvent](const std::string& name,
                                     const std::optional<telemetry::AnalyticsProperties>& properties,
                                     const telemetry::Trackers& trackers) {
    if (trackedEvent) {
      trackedEvent(name, voiceEventProperties(properties), trackers);
    } else if (event) {
      event(name, voiceEventProperties(properties));
    }
  };
  v.isVoicePresented = &main->presentation().isVoicePresented();
  v.isCharacterPresented = &main->presentation().isCharacterPresented();
  v.isVoiceSettingsPresented = &main->presentation().isVoiceSettingsPresented();
  std::weak_ptr<chat::ConversationsManager> weakStore = store;
  v.selectedCompanionID = [weakStore]() -> std::optional<std::string> {
    auto s = weakStore.lock();
    return s ? s->list().selectedCompanionID().value() : std::nullopt;
  };
  v.selectedConversationID = [weakStore]() -> std::optional<std::string> {
    auto s = weakStore.lock();
    return s ? s->list().selectedConversation().conversationID : std::nullopt;
  };
  v.isMessagesEmpty = [weakStore] {
    auto s = weakStore.lock();
    return !s || s->list().selectedConversation().messages.empty();
  };
  std::weak_ptr<shell::SidebarsManager> sidebars = main->sidebarsManager();
  v.showMiddlePage = [sidebars] {
    if (auto s = sidebars.lock()) s->triggerDetentShown.send(appui::SidebarLayout::none);
  };
  // Voice mode's own controls (the input bar's voice button, the "Talk to"
  // preset) start it as the main screen does, for the selected conversation.
  v.startNewAudioConversation = [weakMain](voice::VoiceModeEntryPoint entryPoint) {
    if (auto m = weakMain.lock()) m->voiceMode().startNewAudioConversation(entryPoint);
  };
  v.backend = [weakSession]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    auto s = weakSession.lock();
    return s ? s->backend() : nullptr;
  };
  return std::make_shared<AppVoiceMode>(std::move(v));
}

// The chat's toolbar model with its read-aloud manager (replies play on the
// virtual loudspeaker, the chosen speed kept in the user's settings) and its
// typeahead manager (configured by "ios_typeaheads_config"), both over the
// session's current backend.
std::shared_ptr<input::ToolbarViewModel> makeToolbarModel(const AppMainScreenParts& parts,
                                                          const std::shared_ptr<session::ZorbModel>& session,
                                                          const std::shared_ptr<chat::UserManager>& users) {
  std::weak_ptr<session::ZorbModel> weakSession = session;
  auto backend = [weakSession]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    auto s = weakSession.lock();
    return s ? s->backend() : nullptr;
  };
  AppReadAloudParts readAloud;
  readAloud.loop = parts.loop;
  readAloud.backend = backend;
  if (users) readAloud.defaults = &users->settings().store();
  readAloud.devices = parts.audio;
  readAloud.devices.outputSampleRate = 24000;
  AppTypeaheadsParts typeaheads;
  if (parts.flags) {
    auto config = foundation::orderedJson(parts.flags->getDynamicConfig("ios_typeaheads_config").value);
    if (config.is_object() && !config.empty()) typeaheads.config = std::make_shared<const foundation::Json>(std::move(config));
  }
  typeaheads.backend = backend;
  typeaheads.log = parts.log;
  return std::make_shared<input::ToolbarViewModel>(std::make_shared<AppReadAloud>(std::move(readAloud)),
                                                   makeAppTypeaheadsManager(std::move(typeaheads)));
}

}  // namespace zorb::root
