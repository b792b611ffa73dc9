// The tile's pill: its three faces and sizes, the count-up toward each new
// progress, the jumps, and the icon-and-text layout.
#include "app/imagegen/library/pill_video_progress_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorb::imagegen {
namespace {

TEST(PillVideoProgressViewTest, FacesAndSizes) {
  ui::ManualTimeline clock;
  PillVideoProgressView pill(clock);
  EXPECT_EQ(pill.sizeThatFits({}), (ui::Size{34, 34})) << "a new pill shows the icon";
  EXPECT_TRUE(pill.label()->isHidden());
  EXPECT_FALSE(pill.iconView()->isHidden());
  EXPECT_FALSE(pill.hasMakeVideoLabel()) << "the text label is made only when first shown";

  pill.isLoading = true;
  pill.updateContentVisibility();
  EXPECT_EQ(pill.sizeThatFits({}), (ui::Size{60, 34}));
  EXPECT_EQ(pill.label()->text(), "0%");
  EXPECT_FALSE(pill.label()->isHidden());
  EXPECT_TRUE(pill.iconView()->isHidden());
  EXPECT_EQ(pill.blurEffectView()->alpha(), 1) << "the blur stays behind the percentage";

  pill.isLoading = false;
  pill.isShowingMakeVideoLabel = true;
  pill.makeVideoLabel()->setText("Make video");
  pill.updateContentVisibility();
  const double text = std::ceil(pill.makeVideoLabel()->intrinsicContentSize().width);
  EXPECT_EQ(pill.sizeThatFits({}), (ui::Size{text + 47, 34}));
  pill.setFrame({0, 0, text + 47, 34});
  pill.layoutIfNeeded();
  EXPECT_NEAR(pill.iconView()->frame().minX(), 10, 0.5);
  EXPECT_EQ(pill.makeVideoLabel()->frame().minX(), pill.iconView()->frame().maxX() + 8);
  EXPECT_FALSE(pill.makeVideoLabel()->isHidden());
  EXPECT_EQ(pill.sizeThatFits({text + 47, 34}), (ui::Size{text + 47, 34}));
  // Offered less than the text needs, or laid out narrower: the icon face,
  // centred, with the text hidden instead of spilling past the edge.
  EXPECT_EQ(pill.sizeThatFits({text + 46, 34}), (ui::Size{34, 34}));
  pill.setFrame({0, 0, 34, 34});
  pill.layoutIfNeeded();
  EXPECT_TRUE(pill.makeVideoLabel()->isHidden());
  EXPECT_NEAR(pill.iconView()->frame().minX(), 7.5, 0.5);
  pill.setFrame({0, 0, text + 47, 34});
  pill.layoutIfNeeded();
  EXPECT_FALSE(pill.makeVideoLabel()->isHidden()) << "wide enough again, the text returns";
}

TEST(PillVideoProgressViewTest, ProgressShowsAtOnceThenCountsUp) {
  ui::ManualTimeline clock;
  PillVideoProgressView pill(clock);
  pill.setProgress(40);
  EXPECT_EQ(pill.label()->text(), "40%") << "from 0 the value shows at once";
  pill.setProgress(70);
  std::vector<std::string> shown;
  for (int tick = 1; tick <= 60; ++tick) {
    clock.advance(0.1);
    shown.push_back(pill.label()->text());
    if (!pill.countUp().isCounting()) {
      EXPECT_EQ(tick, 56) << "settles at the 56th tick";
      break;
    }
  }
  EXPECT_EQ((std::vector<std::string>(shown.begin(), shown.begin() + 4)),
            (std::vector<std::string>{"43%", "46%", "48%", "50%"}));
  EXPECT_EQ(shown.back(), "70%");
  pill.setProgress(50);
  EXPECT_EQ(pill.label()->text(), "50%") << "a lower value jumps";
  pill.setProgress(50);
  EXPECT_FALSE(pill.countUp().isCounting());
  pill.setProgress(90);
  clock.advance(0.1);
  pill.setProgress(0);
  EXPECT_EQ(pill.label()->text(), "0%");
  EXPECT_FALSE(pill.countUp().isCounting());
}

}  // namespace
}  // namespace zorb::imagegen
