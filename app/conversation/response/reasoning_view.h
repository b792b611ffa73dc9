// ReasoningView: the thinking section of a reply in the declarative
// transcript: a ThinkingPreviewView whose header times the thinking
// ("Thinking for 4 seconds", then "Thought for 9 seconds") and whose body
// previews the thinking text. With "raw_thinking_trace_enabled" the card
// has a chevron and a tap expands it to the whole thinking text as
// markdown (ReasoningMessageViewLatex); without it a reply with no timing
// yet shows nothing. Header prefixes come from the "zorb3" parameter store
// ("r_timer_0" alone when no timing is known, "r_timer_1" once done,
// "r_timer_2" while thinking); the count is the elapsed whole seconds plus
// one, with the unit agreeing with it.
//
// Declarative nodes; main loop. Need the reply's ZorbMessageViewModel and
// the ReplyServices in the environment.
//
//   Node thinking = ReasoningView(reply.finishedThinking, reply.thinkingMessage.value_or(""));
#pragma once

#include <string>
#include <vector>

#include "app/conversation/message/zorb_message_view_model.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

inline constexpr const char* kRawThinkingTraceGate = "raw_thinking_trace_enabled";

std::string reasoningHeaderText(const featureflags::ParameterStore& zorb3, bool hasNoTiming, bool isDone, long seconds);

// The paragraphs' texts, each followed by a blank line.
std::string joinedParagraphs(const std::vector<message::ReasoningParagraph>& paragraphs);

ui::Node ReasoningView(bool finishedThinking, std::string thinkingMessage);
// The expanded text: the reply's thinking paragraphs as one markdown text.
ui::Node ReasoningMessageViewLatex();

}  // namespace zorb::conversation::reply
