/*
 * Hosts a column of answer cards under a screen controller and checks its measured height, its
 * entries and its place in the controller tree. Setting cards rebuilds the column; after a layout
 * and a short step of time the hosted content reports its size, the view resizes itself and
 * heightChanged runs. Most tests therefore repeat the same steps: set cards, lay out, advance,
 * then read.
 */
#include "app/conversation/cells/reply/card_attachment_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/models/image_generation_card.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// The id must be built before the type is moved into cardType, which may leave the string empty.
models::ZorbCard card(std::string type) {
  models::ZorbCard c;
  c.id = type + "-id";
  c.cardType = std::move(type);
  return c;
}

// A card of a kind that the column skips, used where nothing should be drawn.
models::ZorbCard imageGeneration() {
  models::ZorbCard c = card("image_generation");
  c.payload = std::make_shared<const models::ZorbCardPayload>(models::ImageGenerationCard{});
  return c;
}

// Each card as a titled box, standing in for the card library's views.
ui::Node titledBox(const models::ZorbCard& card) { return ui::nodes::Text(card.cardType).padding(16); }

class CardAttachmentViewTest : public ::testing::Test {
 protected:
  // The screen is made the root first, so that views added to it are in a window and get laid out.
  void SetUp() override { app_.setRoot(screen_); }
  std::shared_ptr<CardAttachmentView> cards() {
    auto view = CardAttachmentView::make(*screen_, titledBox);
    // The height of 10 is just a start; the view replaces it once its column is measured.
    view->setFrame({16, 100, 358, 10});
    screen_->view()->addSubview(view);
    return view;
  }
  ui::TestApp app_;
  std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
};

TEST_F(CardAttachmentViewTest, AnswersItsColumnsReportedHeightOnceMeasured) {
  auto view = cards();
  std::vector<double> changes;
  // Reads childSize without a check, so the size must be stored before this callback runs.
  view->heightChanged = [&] { changes.push_back(view->childSize()->height); };
  // A height of 300 is answered until the column has been measured.
  EXPECT_EQ(view->sizeThatFits({358, 0}), (ui::Size{358, 300})) << "before the first report";
  view->setCards({card("weather"), card("finance")});
  app_.layout();
  // Gives the size report time to arrive, since layout alone is not relied on for it.
  app_.advance(0.1);
  ASSERT_TRUE(view->childSize());
  const double h = view->childSize()->height;
  EXPECT_GT(h, 0);
  EXPECT_EQ(changes, std::vector<double>{h}) << "the holder is told once, with the column's height";
  view->setCards({card("weather")});
  app_.layout();
  app_.advance(0.1);
  ASSERT_EQ(changes.size(), 2u) << "a shorter column is told too";
  EXPECT_LT(changes.back(), h);
  view->setCards({card("weather"), card("finance")});
  app_.layout();
  app_.advance(0.1);
  ASSERT_EQ(view->childSize()->height, h);
  // The width offered is passed back and the height offered is ignored; the answer stays at the
  // measured height.
  EXPECT_EQ(view->sizeThatFits({200, 999}), (ui::Size{200, h}));
  EXPECT_EQ(view->bounds().height(), h) << "it sized itself to fit";

  // The hosted column reaches 16 points past both edges, also at a new width.
  const ui::Rect hosted = view->childViewController()->view()->frame();
  // The column is 16 points wider on each side, so 358 becomes 390 and starts at -16.
  EXPECT_EQ(hosted.minX(), -16);
  EXPECT_EQ(hosted.width(), 358 + 32);
  view->setFrame({16, 100, 300, h});
  app_.layout();
  EXPECT_EQ(view->childViewController()->view()->frame().width(), 300 + 32);
}

TEST_F(CardAttachmentViewTest, EveryCallRebuildsTheCardsUnderNewIdentitiesInOrder) {
  auto view = cards();
  view->setCards({card("a"), card("b"), card("a")});
  // This is a copy of the list, so the next setCards can't change what it is compared with.
  const auto first = view->zorbCardsViewModel().cards;
  view->setCards({card("a"), card("b"), card("a")});
  const auto second = view->zorbCardsViewModel().cards;
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(second[i].card.cardType, first[i].card.cardType);
    EXPECT_NE(second[i].id, first[i].id);
  }
  EXPECT_NE(second[0].id, second[2].id) << "repeated cards are separate entries";
}

TEST_F(CardAttachmentViewTest, CardsThatDrawNothingTakeNoRoom) {
  auto view = cards();
  view->setCards({imageGeneration(), imageGeneration()});
  app_.layout();
  app_.advance(0.1);
  ASSERT_TRUE(view->childSize());
  // A measured height of zero is a real answer and must not fall back to the 300 used before
  // measuring.
  EXPECT_EQ(view->sizeThatFits({358, 0}).height, 0);
}

TEST_F(CardAttachmentViewTest, TheHostLeavesTheScreenWithTheView) {
  auto view = cards();
  // Held weakly so that the test itself doesn't keep the hosting controller alive.
  std::weak_ptr<ui::HostingController> child = view->childViewController();
  ASSERT_EQ(child.lock()->parent(), screen_.get());
  view->removeFromSuperview();
  view.reset();
  // Either outcome will do: the controller is gone, or something still holds it but it has left
  // the screen.
  EXPECT_TRUE(child.expired() || child.lock()->parent() == nullptr);
  for (const auto& c : screen_->children()) EXPECT_NE(c.get(), child.lock().get());
  app_.advance(0.1);  // a late size report changes nothing
}

TEST_F(CardAttachmentViewTest, AColumnReachingPastTheSafeAreaStartsAtTheViewsTop) {
  auto view = CardAttachmentView::make(*screen_, [](const models::ZorbCard& c) {
    // A fixed height of 500 makes three cards taller than the window, and the identifier lets the
    // first one be found later.
    return ui::nodes::Text(c.cardType).frame(std::nullopt, 500).accessibilityIdentifier(c.cardType);
  });
  screen_->view()->addSubview(view);
  view->setFrame({16, 100, 358, 10});
  view->setCards({card("first")});
  app_.layout();
  app_.advance(0.1);
  // Growing from one card to three makes an already placed column reach past the safe area, where
  // an inset could push its content down.
  view->setCards({card("first"), card("second"), card("third")});
  app_.layout();
  app_.advance(0.1);
  // The size report changes the view's height, so a second layout places the column in its new
  // frame before positions are read.
  app_.layout();
  ASSERT_TRUE(view->childSize());
  EXPECT_GT(view->bounds().height(), 1500) << "past the window's bottom safe area";
  const ui::View* first = app_.find(ui::byId("first"));
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(app_.frameInWindow(*first).minY(), 100, 1) << "the column's top is the view's top";
}

TEST_F(CardAttachmentViewTest, EveryCardIsDrawnByTheCardViewsHandedIn) {
  std::set<std::string> drawn;
  // Records which cards reach the builder. The image generation card sits between two others, so
  // skipping it must not stop those after it.
  auto view = CardAttachmentView::make(*screen_, [&](const models::ZorbCard& c) {
    drawn.insert(c.cardType);
    return titledBox(c);
  });
  screen_->view()->addSubview(view);
  view->setFrame({16, 100, 358, 10});
  view->setCards({card("weather_card"), imageGeneration(), card("finance_card")});
  app_.layout();
  EXPECT_EQ(drawn, (std::set<std::string>{"weather_card", "finance_card"})) << "inline kinds are left to the text";
  EXPECT_NE(app_.find(ui::byText("finance_card")), nullptr);
  // An empty builder ends the process with this message. The death test runs the call in a child
  // process, so the test's own screen is unaffected.
  EXPECT_DEATH(CardAttachmentView::make(*screen_, {}), "CardAttachmentView: made without its answer-card views");
}

}  // namespace
}  // namespace zorb::conversation
