// ToolbarSizes: the sizes the chat screen's toolbar reports: its input bar
// (what covers the bottom of the transcript) and its content. Stands in for
// the toolbar's view model until the toolbar hosts the transcript's screen;
// the toolbar then replaces this header.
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
};

}  // namespace zorb::conversation
