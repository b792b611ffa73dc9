#include "app/conversation/cells/reply/card_attachment_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

models::ZorbCard card(std::string type) {
  models::ZorbCard c;
  c.id = type + "-id";
  c.cardType = std::move(type);
  return c;
}

models::ZorbCard imageGeneration() {
  models::ZorbCard c = card("image_generation");
  c.payload = std::make_shared<const models::ZorbCardPayload>(models::ImageGenerationCard{});
  return c;
}

class CardAttachmentViewTest : public ::testing::Test {
 protected:
  void SetUp() override { app_.setRoot(screen_); }
  std::shared_ptr<CardAttachmentView> cards() {
    auto view = CardAttachmentView::make(*screen_);
    view->setFrame({16, 100, 358, 10});
    screen_->view()->addSubview(view);
    return view;
  }
  ui::TestApp app_;
  std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
};

TEST_F(CardAttachmentViewTest, AnswersItsColumnsReportedHeightOnceMeasured) {
  auto view = cards();
  EXPECT_EQ(view->sizeThatFits({358, 0}), (ui::Size{358, 300})) << "before the first report";
  view->setCards({card("weather"), card("finance")});
  app_.layout();
  app_.advance(0.1);
  ASSERT_TRUE(view->childSize());
  const double h = view->childSize()->height;
  EXPECT_GT(h, 0);
  EXPECT_EQ(view->sizeThatFits({200, 999}), (ui::Size{200, h}));
  EXPECT_EQ(view->bounds().height(), h) << "it sized itself to fit";

  // The hosted column reaches 16 points past both edges, also at a new width.
  const ui::Rect hosted = view->childViewController()->view()->frame();
  EXPECT_EQ(hosted.minX(), -16);
  EXPECT_EQ(hosted.width(), 358 + 32);
  view->setFrame({16, 100, 300, h});
  app_.layout();
  EXPECT_EQ(view->childViewController()->view()->frame().width(), 300 + 32);
}

TEST_F(CardAttachmentViewTest, EveryCallRebuildsTheCardsUnderNewIdentitiesInOrder) {
  auto view = cards();
  view->setCards({card("a"), card("b"), card("a")});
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
  EXPECT_EQ(view->sizeThatFits({358, 0}).height, 0);
}

TEST_F(CardAttachmentViewTest, TheHostLeavesTheScreenWithTheView) {
  auto view = cards();
  std::weak_ptr<ui::HostingController> child = view->childViewController();
  ASSERT_EQ(child.lock()->parent(), screen_.get());
  view->removeFromSuperview();
  view.reset();
  EXPECT_TRUE(child.expired() || child.lock()->parent() == nullptr);
  for (const auto& c : screen_->children()) EXPECT_NE(c.get(), child.lock().get());
  app_.advance(0.1);  // a late size report changes nothing
}

}  // namespace
}  // namespace zorb::conversation
