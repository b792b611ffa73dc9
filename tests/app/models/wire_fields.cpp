#include "app/models/wire_fields.h"

#include "zorb_api/chat.pb.h"

namespace zorb::models::testing {

std::optional<bool> imageGen(const ToolOverrides& overrides) {
  if (!overrides->has_image_gen()) return std::nullopt;
  return overrides->image_gen();
}

void setImageGen(ToolOverrides& overrides, bool on) { overrides->set_image_gen(on); }

std::optional<bool> webSearch(const ToolOverrides& overrides) {
  if (!overrides->has_web_search()) return std::nullopt;
  return overrides->web_search();
}

void setWebSearch(ToolOverrides& overrides, bool on) { overrides->set_web_search(on); }

void setVideoGen(ToolOverrides& overrides, bool on) { overrides->set_video_gen(on); }

void setVanePostAnalyze(ToolOverrides& overrides, bool on) { overrides->set_vane_post_analyze(on); }

std::string label(const FollowUpSuggestion& suggestion) { return suggestion->label(); }

FollowUpSuggestion followUpSuggestion(const std::string& label, std::optional<std::string> type) {
  FollowUpSuggestion s;
  s->set_label(label);
  if (type) s->mutable_properties()->set_follow_up_type(*type);
  return s;
}

}  // namespace zorb::models::testing
