// FollowUpSuggestion: one suggested follow-up prompt under a reply: its
// label, optional properties that classify it, and optional tool switches
// for the turn it proposes. Equality and hashing cover all of them; texts
// compare as text (canonically equivalent spellings are equal).
//
// Plain value; any thread. The backend builds it from the reply stream.
//
//   FollowUpSuggestion s{.label = "Tell me more"};
//   if (followUpType(s) == "THINK_HARDER") ...
#pragma once

#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "app/models/tool_overrides.h"

namespace zorb::models {

struct FollowUpSuggestionProperties {
  std::string messageType;
  // "THINK_HARDER", "PLUMBEX", ...; free text.
  std::string followUpType;

  friend bool operator==(const FollowUpSuggestionProperties& a, const FollowUpSuggestionProperties& b);
  void hashInto(Hasher& h) const;
};

struct FollowUpSuggestion {
  std::optional<FollowUpSuggestionProperties> properties;
  // The text the chip shows and sends.
  std::string label;
  std::optional<ToolOverrides> toolOverrides;

  friend bool operator==(const FollowUpSuggestion& a, const FollowUpSuggestion& b);
  void hashInto(Hasher& h) const;
};

inline const std::string& followUpLabel(const FollowUpSuggestion& suggestion) { return suggestion.label; }
// The type named in the suggestion's properties; "" without properties.
inline std::string followUpType(const FollowUpSuggestion& suggestion) {
  return suggestion.properties ? suggestion.properties->followUpType : std::string();
}

}  // namespace zorb::models
