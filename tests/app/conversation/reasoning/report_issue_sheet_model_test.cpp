/*
 * Drives the report-a-problem sheet from typed text to its closing, against a backend served by
 * the fixture. A submission is asynchronous: submit() moves the state to processing, replies
 * arrive from gRPC's threads and are delivered by running the loop on real time, and the delays
 * that follow pass only when a test advances the virtual clock. What was sent is then read from
 * two sides, the reports the server received and the events the product-analytics client queued.
 * The metadata builder is checked apart from all this, as a plain function.
 */
#include "app/conversation/reasoning/report_issue_sheet_model.h"

#include <gtest/gtest.h>

#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/chat/hub/chat_conversation_manager.h"
#include "app/conversation/reasoning/recorded_analytics.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_document.h"

namespace zorb::conversation {
namespace {

using Model = ReportIssueSheetModel;
using State = Model::ReportState;

TEST(ReportIssueMetadataTest, FillsTheRegionIdsAndType) {
  // A missing region and an empty one both come out as "US", while the other sources that are not
  // known leave their keys out instead of appearing empty.
  static const struct {
    const char* name;
    Model::MetadataSources sources;
    std::optional<std::string> responseId;
    const char* json;
  } cases[] = {
      {"nothing known", {}, std::nullopt, R"({"platform":"iOS","countryCode":"US","feedbackType":"no_category"})"},
      {"all known", {"GB", "conv-1", "model-x", "user-7"}, "resp-2",
       R"({"platform":"iOS","countryCode":"GB","conversationId":"conv-1","modelId":"model-x","userId":"user-7",)"
       R"("feedbackType":"no_category","responseId":"resp-2"})"},
      {"empty region", {""}, std::nullopt, R"({"platform":"iOS","countryCode":"US","feedbackType":"no_category"})"},
  };
  for (const auto& c : cases) {
    auto json = Model::metadata(c.sources, "no_category", c.responseId).jsonString();
    // Stops here when there is no string, since the next line dereferences it.
    ASSERT_TRUE(json) << c.name;
    EXPECT_EQ(foundation::parseJson(*json)->value, foundation::parseJson(c.json)->value) << c.name;
  }
}

class ReportIssueSheetTest : public backend::testing::SignedInBackendFixture {
 protected:
  // The context points into this fixture: the loop, the survey subject and the dismissal counter
  // are all members of it, so a sheet must not be used after the test's fixture is gone.
  // Dismissals are counted, not just flagged, so closing twice would show.
  std::shared_ptr<Model> makeSheet(Model::Options options) {
    Model::Context context{.loop = &loop_,
                           .backend = backend_,
                           .logEvent = analyticsEventLog(recorded_.analytics()),
                           .didSendSurveyResults = &manager_.didSendSurveyResults,
                           .metadataSources = [] { return Model::MetadataSources{"DE", "conv-9"}; },
                           .dismiss = [this] { ++dismissed_; }};
    return Model::make(std::move(context), std::move(options));
  }

  // Serves the loop on real time until `done` holds (replies come from gRPC's
  // threads); the virtual clock stands still.
  void serveUntil(const std::function<bool()>& done) {
    // Real time bounds the wait, because the virtual clock never moves in here and could not end
    // it. Each round runs what is ready, then sleeps 5 ms to let the gRPC threads work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, so a condition that came true during the last round still counts. A failed
    // assertion returns from this helper only; the calling test goes on to its next line.
    ASSERT_TRUE(done());
  }

  static models::Message reply(const std::string& responseId) {
    models::Message m;
    m.responseID = responseId;
    return m;
  }

  // The order of these members matters: the loop is built on the clock, and the analytics on both,
  // so each must be declared after what it uses. Destruction then runs the other way round.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::RecordedAnalytics recorded_{loop_, clock_};
  chat::ChatConversationManager manager_;
  int dismissed_ = 0;
};

TEST_F(ReportIssueSheetTest, SubmitNeedsTextOrAReply) {
  static const struct {
    bool withReply;
    const char* text;
    // Text is not trimmed for this rule, so two spaces are enough to submit. With a reply attached
    // even empty text will do.
    bool can;
  } cases[] = {{false, "", false}, {false, "  ", true}, {true, "", true}, {false, "x", true}};
  for (const auto& c : cases) {
    auto sheet = makeSheet({.message = c.withReply ? std::optional(reply("r")) : std::nullopt});
    sheet->text.send(c.text);
    EXPECT_EQ(sheet->canSubmit(), c.can) << c.withReply << " '" << c.text << "'";
  }
  auto settings = makeSheet({});
  // Calling submit() without checking canSubmit() first must be harmless: the state stays at start
  // and no report reaches the server.
  settings->submit();
  EXPECT_EQ(settings->state.value(), State::start) << "nothing to send";
  EXPECT_TRUE(server_.receivedIssueReports().empty());
}

TEST_F(ReportIssueSheetTest, AReplysReportCarriesItsCategoryAndClosesASecondAfterSent) {
  auto sheet = makeSheet({.message = reply("resp-42"), .showCategories = true});
  sheet->selectedCategory.send(Model::Category::tooWordy);
  sheet->text.send("Could be shorter");
  sheet->submit();
  // Checked before the loop runs again, so the change to processing has to happen inside submit()
  // itself.
  EXPECT_EQ(sheet->state.value(), State::processing);
  serveUntil([&] { return sheet->state.value() == State::sent; });

  const auto reports = server_.receivedIssueReports();
  ASSERT_EQ(reports.size(), 1u);
  // The category goes into the report text as a line of its own before what the user typed, and
  // again into the metadata and the analytics event below.
  EXPECT_NE(reports[0].report.find("FeedbackType: tooWordy\nCould be shorter"), std::string::npos) << reports[0].report;
  auto meta = foundation::parseJson(reports[0].metadata);
  ASSERT_TRUE(meta.ok()) << reports[0].metadata;
  EXPECT_EQ(meta->value["feedbackType"], "tooWordy");
  EXPECT_EQ(meta->value["responseId"], "resp-42");
  EXPECT_EQ(meta->value["countryCode"], "DE");
  EXPECT_EQ(meta->value["conversationId"], "conv-9");

  const auto events = recorded_.productEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "chat_report_issue_sent");
  EXPECT_EQ(events[0]["properties"]["feedback_type"], "tooWordy");
  EXPECT_EQ(events[0]["properties"]["feedback_text"], "Could be shorter");
  EXPECT_EQ(events[0]["properties"]["from_survey"], "false");

  // Sent stays on show for exactly one second of virtual time: at 999 ms nothing has closed, and
  // the millisecond that completes 1000 closes the sheet once.
  loop_.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(dismissed_, 0);
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(dismissed_, 1);
}

TEST_F(ReportIssueSheetTest, AFailedReportKeepsTheSheetAndItsText) {
  const models::Survey survey = models::makeSurvey("", "s", {{.kind = models::SurveyQuestionKind::textBox, .id = "why"}});
  std::vector<models::Survey> announced;
  auto sub = manager_.didSendSurveyResults.sink([&](const models::Survey& s) { announced.push_back(s); });
  auto sheet = makeSheet({.survey = survey});
  // The bracketed part of the text makes this submission fail, so the same sheet can be sent again
  // later just by changing its text.
  const std::string text = "Broken [fault:status:14:service down]";
  sheet->text.send(text);
  sheet->submit();
  // A failure leads back to start, which makes the sheet ready for another submit(). The typed
  // text must survive that, and an error message that is not empty must be set.
  serveUntil([&] { return sheet->state.value() == State::start; });
  EXPECT_EQ(sheet->text.value(), text);
  ASSERT_TRUE(sheet->errorMessage.value());
  EXPECT_FALSE(sheet->errorMessage.value()->empty());
  // Five seconds is well past the delay after which a sent report closes, so a dismissal wrongly
  // scheduled on failure would show up here.
  loop_.advance(std::chrono::seconds(5));
  EXPECT_EQ(dismissed_, 0);
  EXPECT_TRUE(announced.empty()) << "the survey is not completed";
  EXPECT_TRUE(recorded_.productEvents().empty()) << "nothing was sent";
  EXPECT_TRUE(server_.receivedIssueReports().empty());

  // Sent again without the fault, the report goes out and completes the survey.
  sheet->text.send("Broken");
  sheet->submit();
  // Waits for the analytics event and not for the sent state, which a sheet with a survey never
  // shows here; waiting for that would run into the deadline.
  serveUntil([&] { return !recorded_.productEvents().empty(); });
  EXPECT_FALSE(sheet->errorMessage.value());
  EXPECT_EQ(server_.receivedIssueReports().size(), 1u);
  // The report is already out, yet the survey is not announced until virtual time moves. After 200
  // ms both the announcement and the dismissal have happened, much sooner than the second a plain
  // report takes.
  EXPECT_TRUE(announced.empty());
  loop_.advance(std::chrono::milliseconds(200));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], survey);
  EXPECT_EQ(dismissed_, 1);
  EXPECT_EQ(sheet->state.value(), State::processing) << "a survey's sheet closes without showing sent";
  std::vector<std::string> names;
  for (const auto& e : recorded_.productEvents()) names.push_back(e["event"]);
  // Order counts in this comparison: the report's event comes first, then the survey's.
  EXPECT_EQ(names, (std::vector<std::string>{"chat_report_issue_sent", "chat_survey_sent"}));
}

}  // namespace
}  // namespace zorb::conversation
