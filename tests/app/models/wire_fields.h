// The few fields of the reply records that the app's screen and input tests
// set and read: the image, video, web search and post analysis switches of a
// composition's tool overrides and a follow-up suggestion's label and type.
//
// Threading: any thread.
//
//   models::ToolOverrides overrides;
//   testing::setImageGen(overrides, true);
//   EXPECT_EQ(testing::imageGen(overrides), true);
#pragma once

#include <optional>
#include <string>

#include "app/models/follow_up_suggestion.h"
#include "app/models/tool_overrides.h"

namespace zorb::models::testing {

// The image generation switch: unset, on or off.
std::optional<bool> imageGen(const ToolOverrides& overrides);
void setImageGen(ToolOverrides& overrides, bool on);

// The web search switch: unset, on or off.
std::optional<bool> webSearch(const ToolOverrides& overrides);
void setWebSearch(ToolOverrides& overrides, bool on);

// The video generation and post analysis switches.
void setVideoGen(ToolOverrides& overrides, bool on);
void setVanePostAnalyze(ToolOverrides& overrides, bool on);

// A suggestion's label.
std::string label(const FollowUpSuggestion& suggestion);

// A suggestion with `label` and, when given, the follow-up type of its
// properties.
FollowUpSuggestion followUpSuggestion(const std::string& label, std::optional<std::string> type = std::nullopt);

}  // namespace zorb::models::testing
