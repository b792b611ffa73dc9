// ToolbarSizes: the sizes the chat screen's toolbar reports: its input bar
// (what covers the bottom of the transcript), its content, and the
// read-aloud bar of its read-aloud manager (whether the current player's bar
// is open, and the bar's height). Stands in for the toolbar's view model
// until the toolbar hosts the transcript's screen; the toolbar then replaces
// this header. Whoever builds the screen feeds it from the real toolbar.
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
