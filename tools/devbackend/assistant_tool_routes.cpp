#include "tools/devbackend/assistant_tool_routes.h"

#include "tools/devbackend/artifact_pages.h"
#include <algorithm>
#include <atomic>
#include <memory>

#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {

void addAssistantToolRoutes(CallRouter& router, CallerResolver who) {
  const std::string path = "/zorb_api.Chat/";

  router.route<zorb_api::GetSuggestionsRequest>(
      path + "GetSuggestions",
      forCaller<zorb_api::GetSuggestionsRequest>(who, [](const zorb_api::GetSuggestionsRequest& req, const std::string&) {
        static const char* const kEndings[] = {" today", " explained", " near me", " history", " tips"};
        // Markers in the typed text choose a failure: no suggestions, an
        // internal error, or a reply that does not decode.
        const std::string& q = req.query();
        if (q.find("[suggest:fail]") != std::string::npos) {
          return CallPlan::failure(grpc::StatusCode::INTERNAL, "suggestions are down");
        }
        if (q.find("[suggest:garbled]") != std::string::npos) {
          CallPlan plan;
          plan.messages.push_back(undecodableBytes());
          return plan;
        }
        zorb_api::GetSuggestionsResponse r;
        r.set_query(req.query());
        if (q.find("[suggest:empty]") != std::string::npos) return CallPlan::reply(r);
        const int count = std::clamp(req.count(), 0, 5);
        for (int i = 0; i < count; ++i) {
          auto* s = r.add_suggestions();
          s->set_text(req.query() + kEndings[i]);
          s->set_type(i == 0 && req.include_answers() ? "answer" : "typeahead");
        }
        return CallPlan::reply(r);
      }));

  router.route<zorb_api::RunCodeRequest>(
      path + "RunCode",
      forCaller<zorb_api::RunCodeRequest>(who, [](const zorb_api::RunCodeRequest& req, const std::string&) {
        zorb_api::RunCodeResponse r;
        if (req.language() == "latex" && !req.code().empty()) {
          answerLatexRun(req.code(), r);
        } else {
          r.set_success(false);
          r.set_stderr("the development backend runs no " + req.language() + " code");
        }
        return CallPlan::reply(r);
      }));
}

}  // namespace zorb::devbackend
