// Tool cards follow the reply's results and open the sources or the page;
// the square action buttons keep working while loading.
#include <gtest/gtest.h>

#include "app/conversation/artifacts/action_buttons.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/tool_card_view.h"
#include "app/markdown/markdown_view_model.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {
namespace {

using namespace ui::nodes;

models::WebSearchResult page(std::string url) {
  models::WebSearchResult r;
  r.url = std::move(url);
  return r;
}

// Shows one card at a time against a shared model and records what the card asks to open. Tests
// send results to the model before or after show, and the card has to pick them up either way.
class ToolCardTest : public ::testing::Test {
 protected:
  // Replaces the root with a fresh card and fresh services on each call. The model and the
  // recorded requests carry over, so results sent earlier are still there for the next card.
  void show(markdown::ToolUsageItem item) {
    auto services = std::make_shared<ArtifactViewServices>();
    // Only records the request and opens no sheet, which lets a test count the taps that had an
    // effect.
    services->openSources = [this](SourcesRequest r) { requests.push_back(std::move(r)); };
    app.setRoot(ToolUsageCardView(std::move(item))
                    .environment(artifactServicesKey(), std::shared_ptr<const ArtifactViewServices>(services))
                    .environmentObject(model)
                    .padding(16));
    app.advance(0.1);
  }
  void tapCard(const std::string& id) {
    (void)id;
    ui::View* card = app.find(ui::byType("Button"));  // the header comes before the carousels
    ASSERT_TRUE(card);
    app.tap(*card);
    app.advance(0.6);
  }
  bool hasChevron() { return app.find(ui::byType("ImageView")) && app.findAll(ui::byType("ImageView")).size() > 1; }

  ui::TestApp app;
  std::shared_ptr<markdown::MarkdownViewModel> model = std::make_shared<markdown::MarkdownViewModel>();
  // Grows over the whole test and is not cleared by show, so a count checked later includes the
  // earlier cards.
  std::vector<SourcesRequest> requests;
};

TEST_F(ToolCardTest, ASearchCardGathersItsResultsAsTheyStreamAndOpensTheSources) {
  model->toolUseCardsExpanded.send(true);
  // The card's own id is w1, and w2 is a further call folded into it. The results below arrive
  // under w2 alone, so they show up only if the card looks at both ids.
  show({"web_search", R"({"query":"bread"})", "w1", {"w2"}});
  EXPECT_TRUE(app.find(ui::byText("Searching the web")));
  tapCard("w1");
  EXPECT_TRUE(requests.empty());  // no results yet: no taps
  // The entry "other" matches neither id of the card, so its page must stay out of the carousel
  // and out of the request.
  model->toolUsageResults.send({{"w2", std::vector{page("https://www.a.example/1"), page("https://a.example/2")}, std::nullopt},
                                {"other", std::vector{page("https://z.example")}, std::nullopt}});
  app.advance(0.6);
  EXPECT_TRUE(app.find(ui::byText("a.example")));
  EXPECT_FALSE(app.find(ui::byText("z.example")));
  tapCard("w1");
  // The earlier tap had no results to show and left no request, so this one comes from the second
  // tap alone.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].selectedSegment, 0);
  EXPECT_EQ(requests[0].webResults.size(), 2u);  // the sheet gets every page, not one per host
  EXPECT_FALSE(requests[0].isCollapsible);
  EXPECT_FALSE(requests[0].id.empty());

  // Collapsing through the model hides the carousel of a card that is already on screen.
  model->toolUseCardsExpanded.send(false);
  app.advance(0.6);
  EXPECT_FALSE(app.find(ui::byText("a.example")));
}

TEST_F(ToolCardTest, PostsOpenThePostsSegmentAndSomeToolsNeverOpenAnything) {
  models::Post post;
  post.postId = "p1";
  post.username = "ada";
  // Here the results are in the model before the card exists, the opposite order to the search
  // test.
  model->toolUsageResults.send({{"v1", std::nullopt, std::vector{post}}});
  show({"vane_keyword_search", R"({"query":"x"})", "v1", {}});
  tapCard("v1");
  ASSERT_EQ(requests.size(), 1u);
  // Segment 1 is for posts; the web search above asked for segment 0.
  EXPECT_EQ(requests[0].selectedSegment, 1);

  // Posts are still stored under v1, so the next three cards stay closed because of their tool and
  // not for lack of data. The timeline gathers posts but does not open them, vane_search gathers
  // nothing, and run_sql is not a known tool.
  show({"get_vane_user_timeline", R"({"query":"x","username":"ada"})", "v1", {}});
  tapCard("v1");
  show({"vane_search", R"({"query":"x"})", "v1", {}});
  tapCard("v1");
  show({"run_sql", "{}", "v1", {}});
  EXPECT_TRUE(app.find(ui::byText("Run Sql")));
  tapCard("v1");
  // Still the one request from the first card, so none of the three later taps added another.
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ToolCardTest, ABrowsingCardOpensItsPage) {
  show({"browse_page", R"({"url":"https://www.example.com/page"})", "b1", {}});
  EXPECT_TRUE(app.find(ui::byText("example.com")));
  tapCard("b1");
  EXPECT_EQ(app.window().system().openedURLs, std::vector<std::string>{"https://www.example.com/page"});
  // A number is not accepted as an address, so the tap opens nothing and the list keeps its single
  // entry from the first card.
  show({"browse_page", R"({"url":7})", "b2", {}});
  tapCard("b2");
  EXPECT_EQ(app.window().system().openedURLs.size(), 1u);
}

// The first argument turns loading on. The spinner takes the place of the label, but the button
// must keep its action and at least its 30 points of width.
TEST(ActionButtonsTest, LoadingHidesTheLabelButTapsStillAct) {
  ui::TestApp app;
  int taps = 0;
  app.setRoot(ActionIconView(true, "square.on.square", [&] { ++taps; }, 30).accessibilityIdentifier("action"));
  app.advance(0.5);
  ui::View* button = app.find(ui::byId("action"));
  ASSERT_TRUE(button);
  EXPECT_GE(app.frameInWindow(*button).size.width, 30);
  app.tap(*button);
  app.advance(0.6);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(app.find(ui::byType("ActivityIndicatorView")));
}

}  // namespace
}  // namespace zorb::conversation::artifacts
