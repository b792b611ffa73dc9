#include "tools/devbackend/steering_script.h"

namespace zorb::devbackend {

std::optional<zorb_api::UiLayout> effortDecision(zorb_api::UiLayout::Effort effort) {
  if (effort != zorb_api::UiLayout::LOW && effort != zorb_api::UiLayout::HIGH) return std::nullopt;
  zorb_api::UiLayout layout;
  layout.set_effort(effort);
  layout.set_steer_model_id(effort == zorb_api::UiLayout::LOW ? "zorb-4-expert" : "zorb-4-fast");
  return layout;
}

std::optional<zorb_api::UiLayout> effortDecision(const std::string& prompt) {
  if (prompt.find("[effort:low]") != std::string::npos) return effortDecision(zorb_api::UiLayout::LOW);
  if (prompt.find("[effort:high]") != std::string::npos) return effortDecision(zorb_api::UiLayout::HIGH);
  return std::nullopt;
}

std::string requestNote(const zorb_api::AddResponseRequest& request) {
  const bool regeneration = request.message().empty() && !request.parent_response_id().empty();
  if (!regeneration && !effortDecision(request.message())) return "";
  return "\n\nArrived: model " + (request.model_name().empty() ? std::string("none") : request.model_name()) +
         ", reasoning " + (request.is_reasoning() ? "on" : "off") + ", research preset " +
         (request.plumbex_preset().empty() ? std::string("none") : request.plumbex_preset()) + ".";
}

void addReaskSuggestions(zorb_api::FollowUpSuggestions& suggestions) {
  static const struct {
    const char* label;
    const char* type;
  } kReasks[] = {{"Think harder about it", "THINK_HARDER"}, {"Research it on the web", "PLUMBEX"}};
  for (const auto& r : kReasks) {
    auto* s = suggestions.add_suggestions();
    s->set_label(r.label);
    s->mutable_properties()->set_follow_up_type(r.type);
    s->mutable_properties()->set_message_type("follow_up");
  }
}

}  // namespace zorb::devbackend
