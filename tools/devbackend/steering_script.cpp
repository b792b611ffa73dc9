#include "tools/devbackend/steering_script.h"

namespace zorb::devbackend {

std::optional<zorb_api::UiLayout> effortDecision(const std::string& prompt) {
  zorb_api::UiLayout layout;
  if (prompt.find("[effort:low]") != std::string::npos) {
    layout.set_effort(zorb_api::UiLayout::LOW);
    layout.set_steer_model_id("zorb-4-expert");
    return layout;
  }
  if (prompt.find("[effort:high]") != std::string::npos) {
    layout.set_effort(zorb_api::UiLayout::HIGH);
    layout.set_steer_model_id("zorb-4-fast");
    return layout;
  }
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
