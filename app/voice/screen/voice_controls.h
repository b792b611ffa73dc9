// VoiceControls: the row of four capsule buttons under a running voice
// conversation: camera, speaker (deafen), microphone (mute) and settings.
// The toggles send the negation of the session subject's current value and
// show only what the subjects report. The camera turns the app dark while
// it is on (and back to the stored theme when it goes off); on the
// companions page a camera tap also moves a back camera to the front. The
// row reports its size to the voice screen, shows the selected personality
// as a badge on the settings button, and opens the voice settings sheet.
//
// Declarative node; main loop.
//
//   Node row = VoiceControls(env);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// The symbol of the personality badge; none when no badge shows: no
// personality matches the stored id, the selected voice takes no
// personality, or a companion is presented.
std::optional<std::string> personalityBadgeSymbol(const VoiceScreenEnvironment& env, bool isCharacterPresented);

ui::Node VoiceControls(std::shared_ptr<VoiceScreenEnvironment> env);

}  // namespace zorb::voice
