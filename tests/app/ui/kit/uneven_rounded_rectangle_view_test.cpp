#include "app/ui/kit/uneven_rounded_rectangle_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(UnevenRoundedRectangleViewTest, FillsAndStrokesByAppearance) {
  ui::TestApp app;
  auto bubble = std::make_shared<UnevenRoundedRectangleView>();
  app.window().addSubview(bubble);
  bubble->setFrame({0, 0, 200, 100});
  app.layout();
  EXPECT_EQ(bubble->shape().fillColor->alpha(), 0.5);
  EXPECT_EQ(bubble->shape().lineWidth, 0.75);
  EXPECT_EQ(bubble->shape().strokeColor->alpha(), 0.1);
  EXPECT_EQ(bubble->shape().shape().path->pathBoundingBox(), (ui::Rect{0, 0, 200, 100}));

  ui::TraitCollection dark = app.window().windowTraits();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  app.window().setWindowTraits(dark);
  app.layout();
  EXPECT_EQ(bubble->shape().fillColor->alpha(), 0.1);
  EXPECT_EQ(bubble->shape().lineWidth, 2);
  EXPECT_EQ(bubble->shape().strokeColor->alpha(), 0.05);
}

TEST(UnevenRoundedRectangleViewTest, EachCornerHasItsOwnRadiusLimitedToHalfTheShorterSide) {
  // A point just inside a corner's square lies outside the outline only when
  // that corner is rounded.
  const ui::Path path = UnevenRoundedRectangleView::outline({0, 0, 100, 40}, 24, 0, 12, 60);
  const ui::Rect box = path.pathBoundingBox();
  EXPECT_EQ(box, (ui::Rect{0, 0, 100, 40}));
  EXPECT_FALSE(path.contains({1, 1})) << "top leading rounded";
  EXPECT_TRUE(path.contains({99, 1})) << "top trailing square";
  EXPECT_FALSE(path.contains({99, 39})) << "bottom trailing rounded";
  EXPECT_FALSE(path.contains({3, 37})) << "bottom leading rounded";
  EXPECT_TRUE(path.contains({21, 39})) << "its radius limited to 20, the straight edge starts at 20";
}

}  // namespace
}  // namespace zorb::appui
