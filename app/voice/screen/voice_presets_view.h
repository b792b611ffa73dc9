// The voice presets row: a horizontally scrolling row of suggestion chips
// shown on the voice-mode screen while the conversation is empty. Each chip
// (`VoicePresetView`) is one preset of the voice personality: an icon and a
// one-line title; a tap reports "preset_selected" with the title and hands
// the preset's prompt to the row's action. The row may begin with one
// companion chip that starts a companion call instead.
//
// The companion chip needs the gate "ios_show_avatar_presets_voice_mode"
// and the setting `enableCharacters`; it shows the last conversation's
// companion when that one is allowed, else the first visible character.
// A character is allowed when it is marked suitable for everyone (`nsfw`
// false), or when kids mode is off, adult voice content is on and the
// user's birth year is known to be at least 18 years back. An unknown age
// never meets the age requirement.
//
// Declarative nodes; main loop.
//
//   Node row = VoicePresetsView(presets, [&](const std::string& prompt) { send(prompt); }, env);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct VoicePresetLengths {
  double horizontalPadding = 16;
  double verticalPadding = 14;
  double verticalSpacing = 10;
  double cornerRadius = 24;
};

// Whether the companion chip may offer `character`.
bool companionChipAllows(const VoiceCompanionCharacter& character, const VoiceScreenSettings& settings,
                         int currentYear);

// The character of the companion chip, if any (see above).
std::optional<VoiceCompanionCharacter> companionChipCharacter(const VoiceScreenEnvironment& environment);

// The current Gregorian year by the environment's clock, else the system's.
int voiceScreenCurrentYear(const VoiceScreenEnvironment& environment);

ui::Node VoicePresetView(models::VoicePreset preset, std::function<void()> action, VoicePresetLengths lengths = {},
                         std::function<void(const std::string& title)> reportTap = {});

// A chip for one companion character, styled like the preset chips.
ui::Node VoiceCompanionPresetView(VoiceCompanionCharacter character, std::function<void()> action,
                                  VoicePresetLengths lengths = {});

ui::Node VoicePresetsView(std::vector<models::VoicePreset> presets, std::function<void(const std::string&)> action,
                          std::shared_ptr<VoiceScreenEnvironment> environment);

}  // namespace zorb::voice
