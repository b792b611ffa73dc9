// SuggestionProcedures: typeahead suggestions for what the user is typing,
// from the chat service or from the web app.
//
// `getSuggestions` sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call. The web suggestions
// are a plain HTTP request to the web app with the flat session headers (no
// events); they fail with URL errors (a non-2xx reply is a bad server
// response) or the JSON decoder's error.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive. Keep the backend
// alive while awaiting `fetchWebSuggestions`, which reads the headers when
// it runs.
//
//   auto typeaheads = co_await backend->suggestions().getSuggestions("wea", 3, true);
#pragma once

#include <memory>
#include <string>

#include "api/backend/call_outcome.h"
#include "app/models/typeaheads.h"
#include "platform/http/url_session.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class ChatClient;
class GetSuggestionsResponse;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

// The typeaheads of a suggestions reply: the query sent as the original, and
// each suggestion in order, an answer exactly when its type is "answer".
models::Typeaheads typeaheadsFromSuggestions(const std::string& sentQuery,
                                             const zorb_api::GetSuggestionsResponse& reply);

class SuggestionProcedures {
 public:
  // `webAppBaseURL` is where the web suggestions are asked; `urlSession`
  // sends them.
  SuggestionProcedures(std::shared_ptr<BackendChannel> channel, std::string webAppBaseURL,
                       http::UrlSession* urlSession);

  runtime::Task<CallOutcome<models::Typeaheads>> getSuggestions(std::string query, int count, bool includeAnswers);
  runtime::Task<Result<models::Typeaheads>> fetchWebSuggestions(std::string query, std::string region,
                                                                std::string language);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  std::string webAppBaseURL_;
  http::UrlSession* urlSession_ = nullptr;
};

}  // namespace zorb::backend
