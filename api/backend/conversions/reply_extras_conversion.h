// The small records that a reply stream carries and a turn's request sends,
// between the chat schema's wire messages and the app's values: the tool
// switches (both ways), a follow-up suggestion and an inline survey (from
// the wire).
//
// Pure functions; any thread. Wire fields the app does not read (a text
// box's size, a scale's labels, unknown fields) are left out.
//
//   *request.mutable_tool_overrides() = toolOverridesToWire(chat.toolOverrides);
//   models::Survey survey = surveyFromWire(chunk.survey());
#pragma once

#include "app/models/follow_up_suggestion.h"
#include "app/models/survey.h"
#include "app/models/tool_overrides.h"

namespace zorb_api {
class FollowUpSuggestion;
class Survey;
class ToolOverrides;
}  // namespace zorb_api

namespace zorb::backend {

// Each switch set exactly when it is set in the value; every switch unset
// writes an empty record.
zorb_api::ToolOverrides toolOverridesToWire(const models::ToolOverrides& overrides);
models::ToolOverrides toolOverridesFromWire(const zorb_api::ToolOverrides& overrides);

// Properties and tool switches present exactly when the record has them.
models::FollowUpSuggestion followUpSuggestionFromWire(const zorb_api::FollowUpSuggestion& suggestion);

// One question per element, in order; an element with no question set is a
// `none` question; a text box's placeholder is kept when present, even empty.
models::Survey surveyFromWire(const zorb_api::Survey& survey);

}  // namespace zorb::backend
