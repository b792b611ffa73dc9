// The typing rows of voice mode (VoiceModeTextInputView) and of a
// companion call (CompanionCallTextInputView): a growing text field ("Ask
// Anything", up to 10 lines, then it scrolls) and a round send button. A
// typed message goes to the voice session as a user text message. The
// button sends only non-empty text; Return always closes the keyboard and
// sends what there is (the session ignores empty text). A downward swipe
// over the row closes the keyboard. The voice-mode row also copies every
// edit into the composer's text.
//
// The focus is the bar's: `focused` is its binding, which the field
// follows (taking or giving up the keyboard) and updates.
//
// Declarative nodes; main loop.
//
//   Node row = VoiceModeTextInputView(focusBinding, env);
#pragma once

#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::voice {

// The growing field alone: `submit` runs on Return.
ui::Node VoiceTextField(std::string placeholder, ui::Binding<std::string> text, ui::Binding<bool> focused,
                        std::function<void()> submit, int lineLimit = 10);

// Whether a drag closes the keyboard: mostly vertical and downward.
constexpr bool isDownwardSwipe(double dx, double dy) { return (dx < 0 ? -dx : dx) < 8 && dy > 10; }

ui::Node VoiceModeTextInputView(ui::Binding<bool> focused, std::shared_ptr<VoiceScreenEnvironment> env,
                                double inputVoiceButtonLength = 40, double inputVoiceAllEdgesPadding = 4);
ui::Node CompanionCallTextInputView(ui::Binding<bool> focused, std::shared_ptr<VoiceScreenEnvironment> env,
                                    double inputVoiceButtonLength = 40, double inputVoiceAllEdgesPadding = 4);

}  // namespace zorb::voice
