// The render review's records that hold wire messages, made in one source so
// the screens that show them never parse the messages: follow-up
// suggestions.
//
// Plain functions; any thread.
//
//   auto chips = followUpSuggestions({"Tell me more", "Give an example"});
#pragma once

#include <string>
#include <vector>

#include "app/models/follow_up_suggestion.h"

namespace zorb::tools {

// One suggestion for each label, in order.
std::vector<models::FollowUpSuggestion> followUpSuggestions(const std::vector<std::string>& labels);

}  // namespace zorb::tools
