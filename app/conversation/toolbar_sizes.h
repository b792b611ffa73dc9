// ToolbarSizes: the sizes the chat screen's toolbar reports: its input bar
// (what covers the bottom of the transcript), its content, and the
// read-aloud bar of its read-aloud manager (whether the current player's bar
// is open, and the bar's height). It is this layer's view of the toolbar's
// model (`input::ToolbarViewModel` in app/input, with its
// `TextToSpeechManager`); the composition root keeps it in step with that
// model.
//
// Main loop only.
#pragma once

#include <optional>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/size.h"

namespace zorb::conversation {

struct ToolbarSizes {
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarVoiceChatInputSize{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarContentSize{std::nullopt};
  // The current read-aloud player's bar is open (false without a player).
  runtime::CurrentValueSubject<bool> isReadAloudBarOpen{false};
  runtime::CurrentValueSubject<double> textToSpeechBarHeight{0};
};

}  // namespace zorb::conversation
