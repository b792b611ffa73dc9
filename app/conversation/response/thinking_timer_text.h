// ThinkingTimerText: how long the assistant has been thinking about one
// reply, handed to a content builder as (no timing yet, done, seconds).
// Thinking starts at the reply's first thinking token or, for a research
// reply, its first research item (the thinking date wins when both are
// known); it is over at the first answer token or when the reply reaches a
// terminal state (failed, cancelled, finished), which is read from the
// reply's updates debounced by 0.5 s. A one-second timer on the main loop
// refreshes the count while the transcript allows content updates, and
// stops for good once thinking is over; while updates are paused the count
// freezes and "done" waits until they are allowed again.
//
// Declarative node; main loop. Reads the reply's ZorbMessageViewModel and
// the ReplyServices (its main loop and the chat view model's
// `allowContentUpdates`) from the environment.
//
//   Node header = ThinkingTimerText([](bool noTiming, bool done, long s) { return Text(headerText(noTiming, done, s)); });
#pragma once

#include <functional>
#include <optional>

#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

using ThinkingTimerContent = std::function<ui::Node(bool hasNoTiming, bool isDone, long seconds)>;

// Whole seconds from `start` to `now`, truncated toward zero (negative for
// a start in the future).
long wholeSecondsBetween(foundation::Date start, foundation::Date now);

// Failed, cancelled and finished replies; loading and streaming ones are not.
bool isTerminalReply(const models::Message& message);

ui::Node ThinkingTimerText(ThinkingTimerContent content);

}  // namespace zorb::conversation::reply
