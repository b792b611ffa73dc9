/*
 * Gives the label by reference but the type by value, because without properties the type is a
 * fresh empty string.
 */
#include "app/models/follow_up_suggestion.h"

#include "zorb_api/chat.pb.h"

namespace zorb::models {

const std::string& followUpLabel(const FollowUpSuggestion& suggestion) { return suggestion->label(); }

std::string followUpType(const FollowUpSuggestion& suggestion) {
  return suggestion->has_properties() ? suggestion->properties().follow_up_type() : std::string();
}

}  // namespace zorb::models
