// The input bars of the chat screen's toolbar that serve voice mode:
//  - VoiceChatInputView, the main bar. In text chat: the preset and
//    typeahead row, the chat composer with the voice toggle over its
//    bottom-trailing corner when voice mode can start, and the footer. In
//    voice mode: the follow-ups and voice controls, a small text field for
//    typing to the session with the toggle beside it (hidden while the
//    field has the keyboard), and the footer. The read-aloud bar takes the
//    accessory slot while it is open. While the typeahead suggestions show
//    over a transcript, a blur lies behind the whole bar.
//  - CompanionCallInputView, the bar of a companion conversation: the
//    companion composer in text chat; in a call the microphone and camera
//    buttons before the call text field, the toggle over the field.
// Each bar reports its measured size to the toolbar and registers its
// interactive elements as the toolbar window's touchable regions under
// `hitTestTag` followed by the element's name.
//
// Declarative nodes; main loop.
//
//   Node bar = VoiceChatInputView({.hitTestTag = ""}, env);
#pragma once

#include <memory>
#include <string>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct VoiceInputBarOptions {
  bool isKeyboardPresented = false;
  bool showPresets = true;
  bool showTypeaheads = true;
  std::string hitTestTag;
  double opticalPadding = 1;
  double inputRadius = 28;
  // Whether the bar sends its measured size to the toolbar's voice-chat
  // input size. The toolbar holds the chat bar and the companion bar side by
  // side; a companion bar the pager does not show leaves the size to the chat
  // bar, so that voice mode keeps clear of the bar a person sees.
  bool reportsSize = true;
};

ui::Node VoiceChatInputView(VoiceInputBarOptions options, std::shared_ptr<VoiceScreenEnvironment> env);
ui::Node CompanionCallInputView(VoiceInputBarOptions options, std::shared_ptr<VoiceScreenEnvironment> env);

}  // namespace zorb::voice
