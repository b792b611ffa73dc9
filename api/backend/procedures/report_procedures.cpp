// Issue reports and typeahead suggestions of ZorbBackend.
#include "api/backend/issue_report.h"
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "google/protobuf/empty.pb.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/url_components.h"
#include "platform/http/url_error.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/settings.pb.h"
#include "zorb_api/settings_service.zorb.h"

namespace zorb::backend {

// Builds issue reports, turns suggestion replies into the app's typeaheads, and sends both kinds
// of call. The report and suggestion methods copy their arguments and a client pointer into a
// closure, and `tracked` hands that closure the headers with which it builds and sends the
// request. The web suggestions take a separate path: a plain HTTP request through `urlSession_`
// whose JSON body is decoded here, with failures given as `Result` errors rather than
// `CallOutcome` values. The two conversion functions use nothing but their arguments.
zorb_api::UserIssueReportRequest issueReportRequest(const std::string& text,
                                                    const models::IssueReportMetadata& metadata,
                                                    const ReportingApp& app) {
  // A missing version leaves its place empty rather than dropping the line: "1.2" with no build
  // number gives "v1.2 ()".
  const std::string version =
      "v" + app.shortVersion.value_or(std::string()) + " (" + app.buildVersion.value_or(std::string()) + ")";
  const std::string system = "iOS " + app.systemVersion;
  zorb_api::UserIssueReportRequest request;
  // The wire's feedback type below is the same for every report, so the kind held in the metadata
  // is put into the first line of the text.
  request.set_report("FeedbackType: " + metadata.feedbackType + "\n" + text + "\n\nSent from: \nZorb iOS " + version +
                     "\n" + system);
  // Metadata that gives no JSON is sent as an empty string, so the user's text still goes out.
  request.set_reportwithdumpjsonstring(metadata.jsonString().value_or(std::string()));
  request.set_feedback_type(zorb_api::general_feedback);
  return request;
}

models::Typeaheads typeaheadsFromSuggestions(const std::string& sentQuery,
                                             const zorb_api::GetSuggestionsResponse& reply) {
  models::Typeaheads result;
  result.original = sentQuery;  // the reply's own query is not used
  for (const auto& s : reply.suggestions()) {
    // The match is exact: an empty, unknown or differently cased type becomes a plain typeahead.
    result.typeaheads.push_back({s.text(), std::nullopt,
                                 s.type() == "answer" ? models::Typeahead::ResultType::answer
                                                      : models::Typeahead::ResultType::typeahead});
  }
  return result;
}

runtime::Task<CallOutcome<Done>> ZorbBackend::userIssueReport(std::string text, models::IssueReportMetadata metadata) {
  auto client = settings_;
  // The device values are copied before the closure is made, so it captures no `this`.
  const ReportingApp app{appVersion_, buildVersion_, deviceSystemVersion_};
  return tracked<Done>("user_issue_report", [client, text, metadata, app](const rpc::Headers& h) {
    return convertCall<Done>(client->userIssueReport(issueReportRequest(text, metadata, app), h),
                             [](const google::protobuf::Empty&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<models::Typeaheads>> ZorbBackend::getSuggestions(std::string query, int count,
                                                                          bool includeAnswers) {
  auto client = chat_;
  return tracked<models::Typeaheads>("get_suggestions", [client, query, count, includeAnswers](const rpc::Headers& h) {
    zorb_api::GetSuggestionsRequest request;
    request.set_query(query);
    request.set_count(static_cast<std::int32_t>(count));
    request.set_include_answers(includeAnswers);
    return convertCall<models::Typeaheads>(client->getSuggestions(request, h),
                                           [query](const zorb_api::GetSuggestionsResponse& r) {
                                             // The query is captured a second time because this
                                             // conversion runs on the reply, after the request has
                                             // been built.
                                             return ok(typeaheadsFromSuggestions(query, r));
                                           });
  });
}

runtime::Task<Result<models::Typeaheads>> ZorbBackend::fetchWebSuggestions(std::string query, std::string region,
                                                                           std::string language) {
  using http::UrlErrorCode;
  auto components = foundation::UrlComponents::parse(webAppBaseURL_ + "/suggestions");
  if (!components) co_return http::urlError(UrlErrorCode::badURL);
  // Language comes before region: "en" and "US" give "en_US" for `mkt`. The last two items are
  // passed by name with no value, not left out.
  components->setQueryItems(std::vector<foundation::UrlQueryItem>{
      {"q", query}, {"mkt", language + "_" + region}, {"cc", std::nullopt}, {"setLang", std::nullopt}});
  auto url = components->string();
  if (!url) co_return http::urlError(UrlErrorCode::badURL);

  http::HttpRequest request;
  request.url = std::move(*url);
  request.timeout = std::chrono::seconds(60);
  // Headers are added by hand because this request does not go through `tracked`, which supplies
  // them to the calls above.
  for (auto& [name, value] : flatHeaders()) request.headers.emplace_back(name, value);
  http::UrlSession* session = urlSession_;
  Result<http::HttpResponse> response = co_await session->data(std::move(request));
  if (!response) co_return response.error();
  // Checked before decoding, so that the body of an error reply is never read as suggestions. A
  // 204 passes this test and its body goes to the decoder.
  if (response->statusCode < 200 || response->statusCode > 299) co_return http::urlError(UrlErrorCode::badServerResponse);
  auto decoded = foundation::JsonDecoder().decode<models::BindTypeaheadsResponse>(response->body);
  if (!decoded) co_return decoded.error();
  co_return decoded->result();
}

}  // namespace zorb::backend
