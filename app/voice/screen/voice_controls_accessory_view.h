// The accessory strips above the voice input rows. The voice-mode strip
// (VoiceControlsAccessoryView) stacks the follow-up row, shown once the
// assistant has finished speaking, over the voice controls; the
// companion-call strip (CompanionCallAccessoryView) shows the follow-up row
// only. A chosen voice follow-up is sent as typed text (its label), a
// companion suggestion sends its prompt; each reports its event. Focusing
// the text field below hides both rows.
//
// Declarative nodes; main loop.
//
//   Node strip = VoiceControlsAccessoryView(textFieldFocused, "", env);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/voice/realtime/realtime_follow_up_suggestion.h"
#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// Whether the follow-up row shows.
bool showFollowUps(bool isVoicePresented, bool playbackDone, bool hasSuggestions, bool textFieldFocused);

// Two follow-up lists are equal when their suggestions pair up by type and label.
bool sameFollowUps(const std::vector<std::shared_ptr<FollowUpSuggestion>>& a,
                   const std::vector<std::shared_ptr<FollowUpSuggestion>>& b);

ui::Node VoiceControlsAccessoryView(bool voiceModeTextInputViewFocused, std::string hitTestTag,
                                    std::shared_ptr<VoiceScreenEnvironment> env);
ui::Node CompanionCallAccessoryView(bool voiceModeTextInputViewFocused, std::string hitTestTag,
                                    std::shared_ptr<VoiceScreenEnvironment> env);

}  // namespace zorb::voice
