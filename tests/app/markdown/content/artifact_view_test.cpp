#include "app/markdown/content/artifact_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/circular_progress_view.h"
#include "app/markdown/content/scrolling_lines_animation_view.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

ViewComponent artifact(const std::string& id, const std::string& content, bool generating,
                       std::string kind = "text/markdown") {
  return {component::Artifact{id, "Notes " + id, std::move(kind), content, generating}, 0};
}

TEST(ArtifactViewTest, EveryVersionIsMirroredIntoTheRepliesArtifactsOncePerId) {
  Recorded recorded;
  auto vm = recorded.viewModel();
  ui::TestApp app;
  auto view = std::make_shared<ArtifactView>(vm, artifact("a1", "# N", true));
  app.window().addSubview(view);
  std::string content = "# N";
  for (int i = 0; i < 20; ++i) {
    content += "\nline " + std::to_string(i);
    view->update(artifact("a1", content, true), true);
  }
  ASSERT_EQ(vm->rawArtifacts.value().size(), 1u);
  EXPECT_EQ(vm->rawArtifacts.value()[0].content, content);
  EXPECT_TRUE(vm->rawArtifacts.value()[0].isGenerating);

  auto second = std::make_shared<ArtifactView>(vm, artifact("a2", "x", false));
  EXPECT_EQ(vm->rawArtifacts.value().size(), 2u);

  std::vector<std::string> opened;
  auto subscription = vm->activateRawArtifactID.sink([&](const std::string& id) { opened.push_back(id); });
  view->handleTap();
  EXPECT_EQ(opened, std::vector<std::string>{"a1"});
  auto empty = std::make_shared<ArtifactView>(vm, text("not an artifact"));
  empty->handleTap();
  EXPECT_EQ(opened.size(), 1u) << "a card without an artifact opens nothing";
}

TEST(ArtifactViewTest, FinishingSwapsTheSpinnerAndLinesForIconTitleAndType) {
  Recorded recorded;
  auto view = std::make_shared<ArtifactView>(recorded.viewModel(), artifact("a1", "start", true));
  view->update(artifact("a1", "start\nmore", true), true);
  EXPECT_FALSE(view->circularProgressView().isHidden());
  EXPECT_FALSE(view->scrollingLinesAnimationView().isHidden());
  EXPECT_TRUE(view->titleLabel().isHidden());
  EXPECT_EQ(view->scrollingLinesAnimationView().shownLines(), std::vector<std::string>{"more"});

  view->update(artifact("a1", "start\nmore", false), true);
  EXPECT_TRUE(view->circularProgressView().isHidden());
  EXPECT_TRUE(view->scrollingLinesAnimationView().isHidden());
  EXPECT_FALSE(view->titleLabel().isHidden());
  EXPECT_FALSE(view->iconView().isHidden());
  EXPECT_EQ(view->titleLabel().text(), "Notes a1");
  EXPECT_EQ(view->typeLabel().text(), "text/markdown");

  const struct {
    std::string kind, symbol;
  } kinds[] = {{"text/markdown", "doc.richtext"}, {"text/plain", "doc.text"}, {"application/pdf", "doc.text"}, {"", "doc.text"}};
  for (const auto& k : kinds) EXPECT_EQ(ArtifactView::symbolName(k.kind), k.symbol) << k.kind;

  view->setFrame({0, 0, 300, view->sizeThatFits({300, 0}).height});
  view->layoutIfNeeded();
  EXPECT_EQ(view->titleLabel().frame().minX(), 48);
  EXPECT_EQ(view->titleLabel().frame().width(), 300 - 28 - 32 - 4) << "a long title is cut within the padding";
}

TEST(ScrollingLinesAnimationViewTest, ShowsTheNewestLineAtMostEveryFifteenHundredthsOfASecond) {
  ui::TestApp app;
  auto ticker = ScrollingLinesAnimationView::make({0, 0, 200, 100});
  app.window().addSubview(ticker);
  ticker->update("\n   \n");
  EXPECT_TRUE(ticker->currentLines().empty()) << "blank lines are no lines";
  ticker->update("def f():\n");
  ticker->update("def f():\n    a = 1\n");
  ticker->update("def f():\n    a = 1\n    b = 2");
  ticker->update("def f():\n    a = 1\n    b = 22");  // the last line only grew: nothing offered
  EXPECT_EQ(ticker->shownLines(), std::vector<std::string>{"def f():"}) << "the others wait for the throttle";
  app.advance(0.2);
  EXPECT_EQ(ticker->shownLines(), (std::vector<std::string>{"def f():", " b = 2"})) << "the latest wins";
  EXPECT_EQ(ticker->codeTabWidth(), 4u);
  ticker->update("def f():\n    a = 1\n    b = 2\n        deeper\n  shallow");
  app.advance(0.2);
  EXPECT_EQ(ticker->shownLines().back(), "shallow") << "less than one level shows none";

  for (int i = 0; i < 40; ++i) ticker->addLine("l" + std::to_string(i));
  EXPECT_EQ(ticker->shownLines().size(), ScrollingLinesAnimationView::kMaxNumberOfLines);
  EXPECT_EQ(ticker->shownLines().back(), "l39");
}

// Lines that arrive before the ticker has its size (its host lays it out
// later) take the ticker's width once it has one, and follow it after.
TEST(ScrollingLinesAnimationViewTest, LinesTakeTheTickersWidthWheneverItIsLaidOut) {
  ui::TestApp app;
  auto ticker = ScrollingLinesAnimationView::make();
  app.window().addSubview(ticker);
  ticker->update("Two sources disagree.\nThe museum keeps its own record.");
  for (double width : {240.0, 180.0}) {
    ticker->setFrame({0, 0, width, 60});
    app.layout();
    for (const auto& line : ticker->contentView().subviews()) EXPECT_EQ(line->frame().width(), width);
  }
}

TEST(CircularProgressViewTest, TurnsAQuarterArcOnceEverySixTenthsOfASecond) {
  ui::TestApp app;
  auto ring = CircularProgressView::make({0, 0, 26, 26});
  app.window().addSubview(ring);
  app.layout();
  app.advance(0.15);
  EXPECT_NEAR(ring->rotation(), 3.14159265 / 2, 0.25);
  app.advance(0.6);
  EXPECT_NEAR(ring->rotation(), 3.14159265 / 2, 0.25) << "a whole turn later";
  // Hidden (a finished artifact's card keeps its ring) it turns no frame,
  // and shown again it turns on with the time.
  ring->setHidden(true);
  app.advance(0.3);
  EXPECT_NEAR(ring->rotation(), 3.14159265 / 2, 0.25) << "turned while hidden";
  ring->setHidden(false);
  app.layout();
  app.advance(0.1);
  EXPECT_NEAR(ring->rotation(), 2 * 3.14159265 * 0.55 / 0.6, 0.25) << "still once shown again";
  const ui::Rect arc = ring->arc().shape().path->pathBoundingBox();
  EXPECT_NEAR(arc.width(), 11.5, 0.1) << "from the top to the right: a quarter";
  ui::TraitCollection dark = app.window().windowTraits();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  app.window().setWindowTraits(dark);
  EXPECT_EQ(ring->arc().strokeColor->resolved(dark), ui::Color::white());
}

}  // namespace
}  // namespace zorb::markdown
