// What a reply cell puts into its thinking display: the thinking text
// without its markup lines, the reasoning mode, the trace, the short raw
// summary, the Brontal agents' progress, and the whole thinking view model
// built from a message. Both reply cells share these rules.
//
// Pure; any thread.
//
//   ThinkingParameters p = ThinkingParameters::from(zoooorbStore);
//   ZorbThinkingViewModel vm = makeThinkingViewModel(reply, /*isFinished=*/true, p);
#pragma once

#include <string>
#include <vector>

#include "app/conversation/reasoning/survey_inline_view.h"
#include "app/conversation/reasoning/thinking_trace_lines.h"
#include "app/conversation/reasoning/zorb_thinking_view.h"
#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/models/message.h"
#include "platform/featureflags/parameter_store.h"

namespace zorb::conversation {

// The "zoooorb" parameters the thinking display reads.
struct ThinkingParameters {
  std::int64_t rawCotMaxChars = 400;
  std::int64_t rawCotMaxSentences = 7;
  double brontalProgressMultiplier = 1.0;
  static ThinkingParameters from(const featureflags::ParameterStore& zoooorb);
};

// The thinking text: the lines of `thinkingMessage` that are not empty and,
// trimmed, do not begin with "<", joined with line feeds, untrimmed.
std::string thinkingText(const models::Message& message);
// Whether a reply has anything for the thinking slot.
bool hasThinking(const models::Message& message, const std::string& thinkingText);
ReasoningMode reasoningMode(const models::Message& message);
// The thinking text, or for unified replies and blank texts the research
// items' summary lines without markup lines.
std::string thinkingTrace(const models::Message& message, const std::string& thinkingText);
// The first sentences (at most `maxSentences`) of the first `maxChars`
// characters, each trimmed and ended with ". ", the whole trimmed.
std::string rawThinkingSummary(const std::string& text, std::int64_t maxChars, std::int64_t maxSentences);
// Four agents "0" to "3" for a Brontal reply, with the multiplier times the
// progress at the same place of `brontalProgress` (0 past its end).
ZorbBrontalAgentsState brontalAgents(const models::Message& message, double multiplier);
ZorbThinkingViewModel makeThinkingViewModel(const models::Message& message, bool isFinished,
                                            const ThinkingParameters& parameters);
// The tool-use card entries of a reply's research items, reduced to
// distinct addresses.
std::vector<std::string> toolUseCardEntries(const models::Message& message);

}  // namespace zorb::conversation
