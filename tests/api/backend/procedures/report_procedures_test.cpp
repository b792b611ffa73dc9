/*
 * Covers feedback reports and search suggestions in two layers. The first two tests call the
 * mapping functions directly, with no server. The rest use a backend with two servers behind it:
 * the fixture's one answers remote procedures, while web_ plays the web app that serves web
 * suggestions over plain HTTP. Web suggestions report failures as URL or decoding errors and
 * record no events.
 */
#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/issue_report.h"
#include "platform/http/url_error.h"
#include "tools/devbackend/dev_web_server.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/settings.pb.h"

namespace zorb::backend {
namespace {

using testing::run;
using Type = models::Typeahead::ResultType;

// The metadata's feedback type shows up in the first line of the text, while the request's own
// type field stays general_feedback even for "child_safety".
TEST(IssueReportTest, TheReportReadsLikeAFeedbackMailAndIsAlwaysGeneralFeedback) {
  models::IssueReportMetadata metadata{.countryCode = "US", .feedbackType = "child_safety"};
  static const struct {
    const char* name;
    const char* text;
    ReportingApp app;
    const char* report;
  } cases[] = {
      {"versions", "It stopped.\nTwice.", {"1.4", "210", "17.5"},
       "FeedbackType: child_safety\nIt stopped.\nTwice.\n\nSent from: \nZorb iOS v1.4 (210)\niOS 17.5"},
      {"empty text, no versions", "", {std::nullopt, std::nullopt, "18.0"},
       "FeedbackType: child_safety\n\n\nSent from: \nZorb iOS v ()\niOS 18.0"},
  };
  // Missing versions leave their punctuation behind: "1.4" and "210" give "v1.4 (210)", and
  // without them the line reads "v ()".
  for (const auto& c : cases) {
    auto request = issueReportRequest(c.text, metadata, c.app);
    EXPECT_EQ(request.report(), c.report) << c.name;
    EXPECT_EQ(request.feedback_type(), zorb_api::general_feedback) << c.name;
    EXPECT_EQ(request.reportjsonstring(), "") << c.name;
    EXPECT_EQ(request.reportwithdumpjsonstring(), *metadata.jsonString()) << c.name;
  }
  // The byte 0xC3 opens a two-byte sequence that never continues, so no JSON can be made from it
  // and the dump field stays empty.
  metadata.userId = std::string("\xc3");  // not UTF-8: the metadata cannot be written, the report still goes
  auto request = issueReportRequest("x", metadata, {});
  EXPECT_EQ(request.reportwithdumpjsonstring(), "");
  EXPECT_FALSE(request.report().empty());
}

TEST(SuggestionsTest, OnlyTheExactTypeAnswerIsAnAnswer) {
  zorb_api::GetSuggestionsResponse reply;
  reply.set_query("something else");
  // The match is exact and case-sensitive: of these five types just "answer" becomes an answer,
  // and "Answer", the empty text and unknown types all fall back to typeahead without being
  // dropped.
  for (const char* type : {"answer", "Answer", "", "typeahead", "other"}) {
    auto* s = reply.add_suggestions();
    s->set_text(std::string("q ") + type);
    s->set_type(type);
  }
  models::Typeaheads t = typeaheadsFromSuggestions("q", reply);
  EXPECT_EQ(t.original, "q");  // the query sent, not the reply's
  ASSERT_EQ(t.typeaheads.size(), 5u);
  EXPECT_EQ(t.typeaheads[0], (models::Typeahead{"q answer", std::nullopt, Type::answer}));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(t.typeaheads[i].type, Type::typeahead) << i;
}

// Adds a web server to the backend fixture. Each test gets a fresh one, so recorded requests start
// empty and replaced routes do not carry over.
class ReportProcedures : public testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A fatal failure here keeps the test body from running against a server that never started.
    ASSERT_TRUE(web_.start());
  }

  // Builds its own backend because the web app's address varies by test, while remote procedures
  // still go to server_. The x-a header is a marker that lets a test see the backend's headers
  // arrive at the web app.
  std::shared_ptr<ZorbBackend> webBackend(std::string base) {
    auto b = std::make_shared<ZorbBackend>(
        ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port()),
                          .appVersion = "1.4", .webAppBaseURL = std::move(base)},
        context_);
    b->setHeaders({{"x-a", "1"}});
    return b;
  }

  devbackend::DevWebServer web_;
};

TEST_F(ReportProcedures, ReportsAndSuggestionsReachTheServer) {
  auto backend = makeBackend();
  signIn(*backend);
  auto sent = run(backend->feedback().userIssueReport("Wrong answer", {.countryCode = "US", .feedbackType = "issue_report"}));
  EXPECT_TRUE(sent.ok());
  auto suggestions = run(backend->suggestions().getSuggestions("weather", 3, true));
  ASSERT_TRUE(suggestions.ok());
  const auto& t = suggestions.value();
  ASSERT_EQ(t.typeaheads.size(), 3u);
  EXPECT_EQ(t.typeaheads[0].type, Type::answer);
}

TEST_F(ReportProcedures, WebSuggestionsComeFromTheWebAppWithTheFlatHeaders) {
  auto backend = webBackend(web_.baseURL());
  // The space in the query shows the percent-encoding: "wea ther" is sent as "wea%20ther" but
  // comes back unencoded in the result. The market joins language and country, so "US" and "en"
  // give "en_US".
  auto result = run(backend->suggestions().fetchWebSuggestions("wea ther", "US", "en"));
  ASSERT_TRUE(result.ok()) << result.error().message();
  EXPECT_EQ(result->original, "wea ther");
  ASSERT_EQ(result->typeaheads.size(), 3u);
  EXPECT_EQ(result->typeaheads[0], (models::Typeahead{"wea ther weather", std::nullopt, Type::typeahead}));

  auto requests = web_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rawQuery, "q=wea%20ther&mkt=en_US&cc&setLang");
  EXPECT_EQ(requests[0].headers["x-a"], "1");
  EXPECT_EQ(requests[0].headers["ios-app-version"], "1.4");
  EXPECT_TRUE(context_->events().empty());  // not a remote procedure
}

TEST_F(ReportProcedures, WebSuggestionFailuresAndLenientReplies) {
  using devbackend::DevWebServer;
  static const struct {
    const char* name;
    DevWebServer::Response reply;
    std::optional<http::UrlErrorCode> urlError;  // none: a decoding error
  } failures[] = {
      {"not found", {404, "text/plain", "missing"}, http::UrlErrorCode::badServerResponse},
      {"no content", {204, "application/json", ""}, std::nullopt},
      {"no groups", {200, "application/json", R"({"queryContext":{}})"}, std::nullopt},
  };
  auto backend = webBackend(web_.baseURL());
  for (const auto& f : failures) {
    // Capturing f by reference holds up after the loop step ends, because it refers to an element
    // of the static table.
    web_.route("/suggestions", [&f](const DevWebServer::Request&) { return f.reply; });
    auto result = run(backend->suggestions().fetchWebSuggestions("a", "US", "en"));
    ASSERT_FALSE(result.ok()) << f.name;
    // The 404 is turned away by its status. The 204 and the 200 pass that check and fail later,
    // when the body is empty or has no suggestionGroups.
    if (f.urlError) {
      EXPECT_TRUE(http::isUrlError(result.error(), *f.urlError)) << f.name;
    } else {
      EXPECT_NE(result.error().domain(), http::kUrlErrorDomain) << f.name;
    }
  }

  // The first group has no searchSuggestions and adds nothing; the second has one entry with just
  // a URL and one with the query "b", so a single suggestion remains.
  web_.route("/suggestions", [](const DevWebServer::Request&) {
    return DevWebServer::Response{200, "application/json",
                                  R"({"suggestionGroups":[{"name":"x"},{"searchSuggestions":[{"url":"u"},{"query":"b"}]}]})"};
  });
  auto lenient = run(backend->suggestions().fetchWebSuggestions("a", "US", "en"));
  ASSERT_TRUE(lenient.ok());
  EXPECT_EQ(lenient->original, "");  // no query context
  ASSERT_EQ(lenient->typeaheads.size(), 1u);  // a suggestion without a query is skipped
  EXPECT_EQ(lenient->typeaheads[0].query, "b");

  // The temporary backend lives until the end of this statement, by which time run has returned
  // the outcome.
  auto badBase = run(webBackend("not a url")->suggestions().fetchWebSuggestions("a", "US", "en"));
  ASSERT_FALSE(badBase.ok());
  EXPECT_TRUE(http::isUrlError(badBase.error(), http::UrlErrorCode::badURL));
}

}  // namespace
}  // namespace zorb::backend
