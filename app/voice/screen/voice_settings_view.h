// VoiceSettingsView: the "Voice Settings" sheet of voice mode. One
// scrolling column: the Personality, Voice and Speed sections, the Smart
// Listening card (gate "ios_advanced_listening"), "Select Audio Device",
// and the switches "Open App in Voice Mode", "Highlight Objects" (gate
// "voice_mode_objects_highlighting_enabled") and "Autoplay Suggestions" in
// voice-assistant mode; on the companions page the sections and switches
// give way to "Erase Conversation" (after a confirmation). In both modes
// the selected companion's custom prompts lead the column when the
// companion configuration allows them. The sheet owns
// no setting: it reads the user's stored settings on every evaluation and
// writes them from its rows. Without a loaded voice-mode configuration it
// has no Personality and Voice sections.
//
// Declarative node; main loop.
//
//   Node sheet = VoiceSettingsView(env, std::make_shared<VoiceSettingsViewModel>(controlsModel));
#pragma once

#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "app/voice/screen/voice_settings_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// The stored asset-bundle version with which custom companions are offered.
inline constexpr const char* kCustomCompanionsBundleVersion = "f1cfb4d30";

// Whether the Custom Companions section shows: companions enabled in the
// voice session and in the settings, the asset bundle of that version, and
// the selected companion ("none" without one) configured with custom
// system prompts allowed.
bool customCompanionsShown(const VoiceCompanionServices& companions, const VoiceUserSettings& user);

// Opens the system's audio-route menu through the model's picker; logs a
// warning to `log` (when set) when the picker cannot open it (it is in no
// window).
void openRoutePicker(const VoiceSettingsViewModel& model,
                     const std::function<void(std::string_view line, telemetry::LogLevel level)>& log);

ui::Node VoiceSettingsView(std::shared_ptr<VoiceScreenEnvironment> env, std::shared_ptr<VoiceSettingsViewModel> model);

}  // namespace zorb::voice
