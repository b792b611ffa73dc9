/*
 * Compares and hashes suggestions by their text rather than by their bytes. Texts go through a
 * matching pair of helpers, so equal suggestions also hash alike; a text member compared with one
 * helper must be hashed with the other.
 */
#include "app/models/follow_up_suggestion.h"

#include "platform/foundation/unicode_text.h"

namespace zorb::models {

namespace {

// Byte equality is tried first, which spares identical texts the canonical comparison.
bool sameText(const std::string& a, const std::string& b) { return a == b || foundation::canonicallyEqual(a, b); }

void combineText(Hasher& h, const std::string& text) {
  h.combine(static_cast<std::uint64_t>(foundation::canonicalHash(text)));
}

}  // namespace

bool operator==(const FollowUpSuggestionProperties& a, const FollowUpSuggestionProperties& b) {
  return sameText(a.messageType, b.messageType) && sameText(a.followUpType, b.followUpType);
}

void FollowUpSuggestionProperties::hashInto(Hasher& h) const {
  combineText(h, messageType);
  combineText(h, followUpType);
}

bool operator==(const FollowUpSuggestion& a, const FollowUpSuggestion& b) {
  return a.properties == b.properties && sameText(a.label, b.label) && a.toolOverrides == b.toolOverrides;
}

void FollowUpSuggestion::hashInto(Hasher& h) const {
  h.combine(properties);
  combineText(h, label);
  h.combine(toolOverrides);
}

}  // namespace zorb::models
