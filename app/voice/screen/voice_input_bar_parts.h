// The pieces the two voice input bars share: their mirrored view state and
// the subscriptions that keep it current (the delayed voice flag, the
// generating flag from the selection and from the generating list, the
// credentials, the throttled empty-conversation flag), the input field's
// background, the voice-mode and typeahead backdrops and the toolbar's
// bottom padding.
//
// Declarative helpers; main loop.
//
//   auto states = makeVoiceBarStates(ctx);
//   bar = followBarSources(bar, VoiceBarKind::voiceChat, states, env, ctx.window());
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/voice/screen/voice_input_bar_state.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::ui {
class Window;
}

namespace zorb::voice {

enum class VoiceBarKind { voiceChat, companionCall };

// Seconds after voice mode shows before the delayed flag turns on.
inline constexpr double kVoicePresentedDelay = 0.3;
// At most one conversation change per this many seconds reaches a bar.
inline constexpr double kConversationChangeThrottle = 0.2;

struct VoiceBarStates {
  ui::State<bool> isMessagesEmpty;
  ui::State<bool> isVoicePresented;
  ui::State<bool> isVoicePresentedDelayed;
  ui::State<bool> isGenerating;
  ui::State<bool> isTranscribing;
  ui::State<bool> isTemporaryChat;
  ui::State<bool> isCameraEnabled;
  ui::State<bool> isCharacterPresented;
  ui::State<bool> isInputEmpty;
  ui::State<bool> isTypeaheadsBlurEnabled;
  ui::State<std::optional<models::Typeaheads>> typeaheads;
  ui::State<input::CredentialsKind> credentials;

  VoiceInputBarState snapshot() const;
};

VoiceBarStates makeVoiceBarStates(ui::BuildContext& ctx);

// Attaches the bar's subscriptions to `node`. The companion bar takes its
// companion flag from the companions page, follows neither the composer's
// text nor the camera here (its camera button does), and the voice chat bar
// takes the flag from the main screen.
ui::Node followBarSources(ui::Node node, VoiceBarKind kind, const VoiceBarStates& states,
                          const std::shared_ptr<VoiceScreenEnvironment>& env, ui::Window* window);

// The fill behind the input field: black in a temporary chat, the moving
// gradient over the highlight while dictating, else the highlight; clipped
// and outlined with the bar's radius, reaching `opticalPadding` beyond the
// field above and below, taking the touches on its shape. `tap`, when
// given, runs on a single tap; without it the background recognises none.
ui::Node VoiceInputBackground(const VoiceInputBarState& state, double radius, bool continuousCorners,
                              double opticalPadding, std::function<void()> tap);

// The blur behind the whole bar in voice mode, when one is drawn.
ui::Node voiceModeBackdrop(ui::Node bar, const VoiceInputBarState& state, const VoiceScreenEnvironment& env);

// The blur behind the whole bar while the typeahead row shows (`typeaheads`
// present with suggestions, and `showTypeaheads`, which a bar gives only
// while its accessory is the text chat's): the row lies over the
// transcript, whose replies' text would otherwise show straight through
// the suggestions'. Not drawn while the keyboard-closing overlay shows
// (`overlayShows`), which blurs everything behind the row already. The
// blur stays in the tree at opacity 0 while not drawn.
ui::Node typeaheadsBackdrop(ui::Node bar, const std::optional<models::Typeaheads>& typeaheads, bool showTypeaheads,
                            bool overlayShows);

// 26 points on a tablet, 10 on a phone; 2 more without a positive bottom
// safe-area inset.
double toolbarBottomPadding(const ui::BuildContext& ctx);

}  // namespace zorb::voice
