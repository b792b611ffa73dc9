// TranscriptScrollState: the scroll state of the transcript that the rest
// of the chat screen reads and steers: whether it follows the bottom as the
// content grows, whether it shows its end, and the request to scroll there.
// Made by whoever builds the chat screen and handed to the transcript and
// to the jump-to-bottom button.
//
// Main loop only.
#pragma once

#include <variant>

#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

struct TranscriptScrollState {
  // Follow the bottom as the transcript grows; off from the user's first drag.
  runtime::CurrentValueSubject<bool> stickToBottom{false};
  // The transcript shows its end (within 36 points).
  runtime::CurrentValueSubject<bool> isAtBottom{true};
  // Scroll the transcript to its end.
  runtime::PassthroughSubject<std::monostate> scrollToBottomSubject;
};

}  // namespace zorb::conversation
