// The development backend's model-steering script. A prompt holding
// "[effort:low]" or "[effort:high]" gets the server's effort decision (the
// reply's layout with effort 1 or 2 and a steering model id: "zorb-4-expert"
// to think harder after a low effort, "zorb-4-fast" for a quick answer after
// a high one), and its reply ends with a line saying what the request asked
// for (model, reasoning, research preset); so does the reply to a
// regeneration (no text, a parent turn), so that a steering regeneration or
// a re-ask shows what arrived. Suggestions gain one re-ask of each kind
// ("THINK_HARDER", "PLUMBEX"). A decision planned on the backend
// (DevBackend::decideEffortOfNextTurns) comes without a marker in the
// prompt and without the closing line.
//
// Pure; any thread.
//
//   if (auto layout = effortDecision(turn.prompt)) *chunk.mutable_ui_layout() = *layout;
#pragma once

#include <optional>
#include <string>

#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

// The effort decision a prompt asks for; none without a marker.
std::optional<zorb_api::UiLayout> effortDecision(const std::string& prompt);
// The decision of effort `effort` (LOW or HIGH; none for another), as a
// marker asks for it.
std::optional<zorb_api::UiLayout> effortDecision(zorb_api::UiLayout::Effort effort);

// The closing line of a reply to `request`; empty unless its message holds
// an effort marker or it regenerates a turn.
std::string requestNote(const zorb_api::AddResponseRequest& request);

// Appends the re-ask suggestions.
void addReaskSuggestions(zorb_api::FollowUpSuggestions& suggestions);

}  // namespace zorb::devbackend
