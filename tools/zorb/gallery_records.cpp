#include "tools/zorb/gallery_records.h"

#include "zorb_api/chat.pb.h"

namespace zorb::tools {

std::vector<models::FollowUpSuggestion> followUpSuggestions(const std::vector<std::string>& labels) {
  std::vector<models::FollowUpSuggestion> suggestions;
  for (const std::string& label : labels) {
    models::FollowUpSuggestion s;
    s->set_label(label);
    suggestions.push_back(s);
  }
  return suggestions;
}

}  // namespace zorb::tools
