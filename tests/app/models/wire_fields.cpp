/*
 * Plain reads and writes of single record fields, so that a caller needs only these functions and
 * not the field names; they keep no state between calls.
 */
#include "app/models/wire_fields.h"

namespace zorb::models::testing {

std::optional<bool> imageGen(const ToolOverrides& overrides) { return overrides.imageGen; }

void setImageGen(ToolOverrides& overrides, bool on) { overrides.imageGen = on; }

std::optional<bool> webSearch(const ToolOverrides& overrides) { return overrides.webSearch; }

void setWebSearch(ToolOverrides& overrides, bool on) { overrides.webSearch = on; }

void setVideoGen(ToolOverrides& overrides, bool on) { overrides.videoGen = on; }

void setVanePostAnalyze(ToolOverrides& overrides, bool on) { overrides.vanePostAnalyze = on; }

std::string label(const FollowUpSuggestion& suggestion) { return suggestion.label; }

FollowUpSuggestion followUpSuggestion(const std::string& label, std::optional<std::string> type) {
  FollowUpSuggestion s{.label = label};
  // An empty string still counts as a given type; with none, `properties` keeps the value the
  // record starts with.
  if (type) s.properties = FollowUpSuggestionProperties{.followUpType = *type};
  return s;
}

}  // namespace zorb::models::testing
