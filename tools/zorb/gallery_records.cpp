#include "tools/zorb/gallery_records.h"

#include "app/chat/model_list_refresh.h"
#include "tools/devbackend/model_list_routes.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/models.pb.h"

namespace zorb::tools {

models::AvailableModels developmentAvailableModels() {
  return chat::availableModelsFromResponse(devbackend::developmentModelList(), {});
}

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
