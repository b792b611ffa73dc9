#include "tools/devbackend/model_list_routes.h"

#include <utility>
#include <variant>

namespace zorb::devbackend {

namespace {

struct ModelRow {
  const char* id;
  const char* name;
  const char* description;
  model_config::ModelMode mode;
  const char* tag;  // null: no tags
};

void describe(zorb_api::ModelDescription& d, const ModelRow& row) {
  d.set_model_id(row.id);
  d.set_name(row.name);
  d.set_description(row.description);
  d.set_model_mode(row.mode);
  if (row.tag) d.add_tags(row.tag);
}

}  // namespace

zorb_api::GetModelsResponse developmentModelList() {
  static const ModelRow kModels[] = {
      {"zorb-4-auto", "Zorb 4 Auto", "Chooses the mode for each question", model_config::MODEL_MODE_AUTO, nullptr},
      {"zorb-4-fast", "Zorb 4 Fast", "Answers at once", model_config::MODEL_MODE_FAST, nullptr},
      {"zorb-4-expert", "Zorb 4 Expert", "Thinks before it answers", model_config::MODEL_MODE_EXPERT, "think"},
      // One model a mode: the pickers show a model by its mode's title.
      {"zorb-5-brontal-preview", "Zorb 5 Brontal", "The next team, in preview", model_config::MODEL_MODE_BRONTAL,
       "beta"},
  };
  static const ModelRow kUnavailable[] = {
      {"zorb-4-heavy", "Zorb 4 Heavy", "For subscribers", model_config::MODEL_MODE_BRONTAL, nullptr},
      {"zorb-4-brontal", "Zorb 4 Brontal", "A team of experts", model_config::MODEL_MODE_BRONTAL, nullptr},
      {"zorb-3-classic", "Zorb 3", "Retired", model_config::MODEL_MODE_FAST, nullptr},
  };
  zorb_api::GetModelsResponse r;
  for (const auto& row : kModels) describe(*r.add_models(), row);
  for (const auto& row : kUnavailable) describe(*r.add_unavailable_models(), row);
  r.set_default_anon_model("zorb-4-auto");
  r.set_default_anon_mode(model_config::MODEL_MODE_AUTO);
  return r;
}

void addModelListRoutes(CallRouter& router, CallerResolver who) {
  // The model list is the same for everyone, and answered without a
  // session: an app that has just started anonymously asks for it before
  // its anonymous account is made. A call that names a session is answered
  // only when the session is known, as every other call is.
  router.route<zorb_api::GetModelsRequest>(
      "/zorb_api.Models/GetModels",
      [who = std::move(who)](const zorb_api::GetModelsRequest&, const CallInfo& info) {
        if (info.headers.contains("authorization") || info.headers.contains("x-anonuserid")) {
          auto caller = who(info);
          if (auto* failed = std::get_if<CallPlan>(&caller)) return std::move(*failed);
        }
        return CallPlan::reply(developmentModelList());
      });
}

}  // namespace zorb::devbackend
