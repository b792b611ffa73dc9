// FollowUpSuggestion: one suggested follow-up prompt under a reply: its label,
// optional properties, optional tool overrides to send with it, and the wire
// bytes the app does not read.
//
// Plain value; equality and hashing cover every field.
//
//   FollowUpSuggestion s{.label = "Tell me more"};
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "app/models/tool_overrides.h"

namespace zorb::models {

struct FollowUpSuggestion {
  std::string label;
  std::optional<std::map<std::string, std::string>> properties;
  std::optional<ToolOverrides> toolOverrides;
  std::string unknownFields;

  friend bool operator==(const FollowUpSuggestion&, const FollowUpSuggestion&) = default;
  void hashInto(Hasher& h) const {
    h.combine(properties.has_value());
    if (properties) {
      for (const auto& [key, value] : *properties) {
        h.combine(key);
        h.combine(value);
      }
    }
    h.combine(label);
    h.combine(toolOverrides);
    h.combine(unknownFields);
  }
};

}  // namespace zorb::models
