// The render review's records that hold wire messages, made in one source so
// the screens that show them never parse the messages: the development
// backend's model list as the app keeps it, and follow-up suggestions.
//
// Plain functions; any thread.
//
//   user->availableModels.send(developmentAvailableModels());
//   auto chips = followUpSuggestions({"Tell me more", "Give an example"});
#pragma once

#include <string>
#include <vector>

#include "app/models/analytics_config.h"
#include "app/models/follow_up_suggestion.h"

namespace zorb::tools {

// The list the development backend's GetModels answers with, read the way
// the app reads that answer.
models::AvailableModels developmentAvailableModels();

// One suggestion for each label, in order.
std::vector<models::FollowUpSuggestion> followUpSuggestions(const std::vector<std::string>& labels);

}  // namespace zorb::tools
