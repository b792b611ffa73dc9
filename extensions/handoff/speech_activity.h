// What the app and the widget extension agree on beyond the share hand-off:
// the widget links the widgets open the app with, the names and titles of
// the intents both declare, and the voice-mode activity's content state with
// its JSON coding.
//
//   auto state = decodeSpeechContentState(R"({"speaking":true,"muted":false,"deafened":false})");
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace zorb::handoff {

// Relative links without scheme or host; the app matches them by prefix.
inline constexpr std::string_view kWidgetLinkLogo = "widget/logo";
inline constexpr std::string_view kWidgetLinkCompose = "widget/compose";
inline constexpr std::string_view kWidgetLinkVoiceMode = "widget/voice-mode";
inline constexpr std::string_view kWidgetLinkLockscreen = "widget/lockscreen";

struct IntentDeclaration {
  std::string_view name;
  std::string_view title;
  bool opensApp;
};
inline constexpr std::array<IntentDeclaration, 4> kIntents = {{
    {"OpenZorb", "Open Zorb", true},
    {"VoiceModeMuteIntent", "Mute Voice Mode", false},
    {"VoiceModeDeafenIntent", "Deafen Voice Mode", false},
    {"VoiceModeCloseIntent", "Close Voice Mode", false},
}};

// The voice-mode activity's changing state. Encoded as an object with the
// keys "speaking", "muted", "deafened" in that order; all three are required
// booleans when decoding, other keys are ignored.
struct SpeechContentState {
  bool speaking = false;
  bool muted = false;
  bool deafened = false;
  bool operator==(const SpeechContentState&) const = default;
};

std::string encodeSpeechContentState(const SpeechContentState& state);
// The state, or an error text naming the missing or mistyped key.
std::variant<SpeechContentState, std::string> decodeSpeechContentState(std::string_view json);

}  // namespace zorb::handoff
