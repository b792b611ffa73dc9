// The artifact card, the sheet and the tool card on a manual clock.
#include <gtest/gtest.h>

#include "app/conversation/artifacts/artifact_preview.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/artifacts/tool_card_view.h"
#include "app/conversation/artifacts/web_page_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {
namespace {

using markdown::MarkdownViewModel;
using markdown::RawArtifact;
using namespace ui::nodes;

struct Recorded {
  std::vector<std::string> activated;
  std::vector<std::pair<std::string, ui::Rect>> finished;
  std::vector<std::vector<RawArtifact>> lists;
};

class ArtifactCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    subs.push_back(model->activateRawArtifactIDFromMarkdown.sink([this](const std::string& id) { rec.activated.push_back(id); }));
    subs.push_back(model->rawArtifactFinishedWithFrame.sink([this](const auto& p) { rec.finished.push_back(p); }));
    subs.push_back(model->rawArtifacts.sink([this](const auto& l) { rec.lists.push_back(l); }));
  }
  void show(RawArtifact a, bool taps = true) {
    artifact = a;
    taps_ = taps;
    host_ = &app.setRoot(root());
    app.advance(0.05);
  }
  void update(RawArtifact a) {
    artifact = std::move(a);
    host_->setRoot(root());
    app.advance(0.01);
  }
  ui::Node root() {
    return VStack({ArtifactPreview(artifact, {.tapsEnabled = taps_}).id("card")}).padding(20).environmentObject(model);
  }
  bool showsText(const std::string& t) {
    ui::View* v = app.find(ui::byText(t));
    return v && app.isVisible(*v);
  }

  ui::TestApp app;
  std::shared_ptr<MarkdownViewModel> model = std::make_shared<MarkdownViewModel>();
  std::vector<runtime::Cancellable> subs;
  Recorded rec;
  RawArtifact artifact;
  bool taps_ = true;
  ui::HostingController* host_ = nullptr;
};

TEST_F(ArtifactCardTest, ACompleteArtifactShowsItsFinalRowAtOnceWithNoFrame) {
  show({"a1", "Budget", "text/latex", "\\section{A}", false});
  EXPECT_TRUE(showsText("Budget"));
  EXPECT_TRUE(showsText("text/latex"));
  EXPECT_TRUE(rec.finished.empty());
  ASSERT_FALSE(rec.lists.empty());
  EXPECT_EQ(rec.lists.back().size(), 1u);
}

TEST_F(ArtifactCardTest, FinishingOnScreenSendsOneFrameAndSwitchesHalfASecondLater) {
  show({"a1", "Page", "text/html", "<p>1</p>\n<p>2</p>", true});
  EXPECT_FALSE(showsText("Page"));
  update({"a1", "Page", "text/html", "<p>1</p>\n<p>2</p>\n<p>3</p>", false});
  ASSERT_EQ(rec.finished.size(), 1u);
  EXPECT_EQ(rec.finished[0].first, "a1");
  EXPECT_GT(rec.finished[0].second.size.width, 0);
  app.advance(0.3);
  EXPECT_FALSE(showsText("Page"));
  app.advance(0.3);
  EXPECT_TRUE(showsText("Page"));
  EXPECT_EQ(rec.lists.back().at(0).isGenerating, false);
  EXPECT_EQ(rec.finished.size(), 1u);
}

TEST_F(ArtifactCardTest, TapsSendTheIdOnlyWhileEnabledAndActiveCardsAreCompact) {
  show({"a1", "Notes", "text/markdown", "# x", false});
  ui::View* title = app.find(ui::byText("Notes"));
  ASSERT_TRUE(title);
  app.tap(*title);
  app.advance(0.6);
  EXPECT_EQ(rec.activated, std::vector<std::string>{"a1"});
  model->rawArtifactIDWasActivated.send(std::string("a1"));
  app.advance(1);
  EXPECT_TRUE(showsText("Notes"));
  EXPECT_FALSE(showsText("text/markdown"));
  model->rawArtifactIDWasActivated.send(std::nullopt);
  app.advance(1);
  EXPECT_TRUE(showsText("text/markdown"));
  model->rawArtifactToggleVisibility.send({"other", false});
  app.advance(0.1);
  EXPECT_TRUE(showsText("Notes"));
  model->rawArtifactToggleVisibility.send({"a1", false});
  app.advance(1);
  EXPECT_FALSE(showsText("Notes"));

  Recorded before = rec;
  show({"a2", "Off", "text/plain", "x", false}, /*taps=*/false);
  app.tap(*app.find(ui::byText("Off")));
  app.advance(0.6);
  EXPECT_EQ(rec.activated.size(), before.activated.size());
}

TEST(ArtifactRegistryTest, TheFirstElementOfAnIdIsReplacedOrTheArtifactAppended) {
  std::vector<RawArtifact> list{{"a", "1", "text/plain", "x", true}, {"b", "2", "text/plain", "y", true},
                                {"a", "3", "text/plain", "z", true}};
  auto out = registeredArtifacts(list, {"a", "new", "text/plain", "w", false});
  EXPECT_EQ(out[0].title, "new");
  EXPECT_EQ(out[2].title, "3");
  EXPECT_EQ(registeredArtifacts(list, {"c", "c", "text/plain", "", false}).size(), 4u);
  MarkdownViewModel model;
  int sent = 0;
  auto sub = model.rawArtifacts.sink([&](const auto&) { ++sent; });
  registerArtifact(model, {"a", "1", "text/plain", "x", false});
  registerArtifact(model, {"a", "1", "text/plain", "x", false});
  EXPECT_EQ(sent, 3);  // the current value, then every registration, changed or not
}

TEST(ArtifactSheetTest, TheSheetFollowsItsArtifactAndCopiesItsContent) {
  ui::TestApp app;
  auto model = std::make_shared<MarkdownViewModel>();
  app.setRoot(ArtifactSheetView(model, "s1", true));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("Artifact")));
  model->rawArtifacts.send({{"other", "No", "text/plain", "n", false}, {"s1", "Script", "text/python", "print(1)", true}});
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("Script")));
  EXPECT_TRUE(app.find(ui::byText("print(1)")));
  EXPECT_FALSE(app.find(ui::byAccessibilityLabel("Select")));
  model->rawArtifacts.send({{"s1", "Script", "text/python", "print(1)\nprint(2)", false}});
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("print(1)\nprint(2)")));
  model->rawArtifacts.send({});  // no match: the artifact stays
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byText("Script")));

  ui::View* copy = app.find(ui::byId("artifact-copy"));
  ASSERT_TRUE(copy);
  app.tap(*copy);
  app.advance(1);
  app.tap(*copy);
  EXPECT_EQ(app.window().system().pasteboard.string(), "print(1)\nprint(2)");
  ASSERT_FALSE(app.window().system().haptics.empty());
  EXPECT_EQ(app.window().system().haptics.back(), ui::HapticKind::notificationSuccess);
}

TEST(ArtifactSheetTest, HtmlArtifactsOfferCodeAndPreview) {
  ui::TestApp app;
  auto model = std::make_shared<MarkdownViewModel>();
  model->rawArtifacts.send({{"h", "Page", "text/html", "<h1>Hello</h1>", false}});
  app.setRoot(ArtifactSheetView(model, "h", true));
  app.advance(0.1);
  EXPECT_TRUE(app.find(ui::byAccessibilityLabel("Select")));
  EXPECT_TRUE(app.find(ui::byType("WebPageView")));
  app.tap(*app.find(ui::byId("segment-Code")));
  app.advance(0.1);
  EXPECT_FALSE(app.find(ui::byType("WebPageView")));
  EXPECT_TRUE(app.find(ui::byText("<h1>Hello</h1>")));
}

TEST(WebPageViewTest, ThePageStaysOnItsDocumentAndWebLinksOpenOutside) {
  auto page = std::make_shared<WebPageView>();
  std::vector<std::string> opened;
  page->openURL = [&](const std::string& url) { opened.push_back(url); };
  page->loadHTML("<a href='https://example.com/x'>x</a>");
  EXPECT_TRUE(page->shouldAllowNavigation(page->webView(), "about:blank"));
  page->didFinishNavigation(page->webView());
  EXPECT_FALSE(page->shouldAllowNavigation(page->webView(), "https://example.com/x"));
  EXPECT_FALSE(page->shouldAllowNavigation(page->webView(), "javascript:alert(1)"));
  EXPECT_FALSE(page->shouldAllowNavigation(page->webView(), "file:///etc/passwd"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/x"});
  EXPECT_EQ(page->refusedNavigations().size(), 3u);
  page->loadHTML("<p>newer</p>");  // a new version of the artifact loads again
  EXPECT_TRUE(page->shouldAllowNavigation(page->webView(), "about:blank"));
  ASSERT_EQ(page->webView().loads().size(), 2u);
  EXPECT_EQ(page->webView().loads()[1].baseURL, "");
}

}  // namespace
}  // namespace zorb::conversation::artifacts
