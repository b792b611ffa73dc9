// Typeahead suggestions, from the chat service and from the web app.
#include "api/backend/procedures/suggestion_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/procedures/call_conversion.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/url_components.h"
#include "platform/http/url_error.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {

models::Typeaheads typeaheadsFromSuggestions(const std::string& sentQuery,
                                             const zorb_api::GetSuggestionsResponse& reply) {
  models::Typeaheads result;
  result.original = sentQuery;  // the reply's own query is not used
  for (const auto& s : reply.suggestions()) {
    result.typeaheads.push_back({s.text(), std::nullopt,
                                 s.type() == "answer" ? models::Typeahead::ResultType::answer
                                                      : models::Typeahead::ResultType::typeahead});
  }
  return result;
}

SuggestionProcedures::SuggestionProcedures(std::shared_ptr<BackendChannel> channel, std::string webAppBaseURL,
                                           http::UrlSession* urlSession)
    : channel_(std::move(channel)),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      webAppBaseURL_(std::move(webAppBaseURL)),
      urlSession_(urlSession) {}

runtime::Task<CallOutcome<models::Typeaheads>> SuggestionProcedures::getSuggestions(std::string query, int count,
                                                                          bool includeAnswers) {
  auto client = chat_;
  return channel_->tracked<models::Typeaheads>("get_suggestions", [client, query, count, includeAnswers](const rpc::Headers& h) {
    zorb_api::GetSuggestionsRequest request;
    request.set_query(query);
    request.set_count(static_cast<std::int32_t>(count));
    request.set_include_answers(includeAnswers);
    return convertCall<models::Typeaheads>(client->getSuggestions(request, h),
                                           [query](const zorb_api::GetSuggestionsResponse& r) {
                                             return ok(typeaheadsFromSuggestions(query, r));
                                           });
  });
}

runtime::Task<Result<models::Typeaheads>> SuggestionProcedures::fetchWebSuggestions(std::string query, std::string region,
                                                                           std::string language) {
  using http::UrlErrorCode;
  auto components = foundation::UrlComponents::parse(webAppBaseURL_ + "/suggestions");
  if (!components) co_return http::urlError(UrlErrorCode::badURL);
  components->setQueryItems(std::vector<foundation::UrlQueryItem>{
      {"q", query}, {"mkt", language + "_" + region}, {"cc", std::nullopt}, {"setLang", std::nullopt}});
  auto url = components->string();
  if (!url) co_return http::urlError(UrlErrorCode::badURL);

  http::HttpRequest request;
  request.url = std::move(*url);
  request.timeout = std::chrono::seconds(60);
  for (auto& [name, value] : channel_->flatHeaders()) request.headers.emplace_back(name, value);
  http::UrlSession* session = urlSession_;
  Result<http::HttpResponse> response = co_await session->data(std::move(request));
  if (!response) co_return response.error();
  if (response->statusCode < 200 || response->statusCode > 299) co_return http::urlError(UrlErrorCode::badServerResponse);
  auto decoded = foundation::JsonDecoder().decode<models::BindTypeaheadsResponse>(response->body);
  if (!decoded) co_return decoded.error();
  co_return decoded->result();
}

}  // namespace zorb::backend
