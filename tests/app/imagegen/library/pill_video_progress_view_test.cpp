// The tile's pill: its three faces and sizes, the count-up toward each new
// progress (asking for no frames while the pill cannot be seen), the jumps,
// and the icon-and-text layout.
#include "app/imagegen/library/pill_video_progress_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/window.h"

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

// A pill showing its percentage in a window, as a tile shows it.
struct ShownPill {
  ui::ManualTimeline clock;
  std::shared_ptr<ui::Window> window = ui::Window::make({390, 844}, {}, clock);
  std::shared_ptr<PillVideoProgressView> pill = std::make_shared<PillVideoProgressView>(clock);
  ShownPill() {
    window->addSubview(pill);
    pill->isLoading = true;
    pill->updateContentVisibility();
    pill->setFrame({100, 100, 60, 34});
    window->layoutIfNeeded();
  }
  // A frame: the clock moves a tenth of a second and the window lays out.
  void frame() {
    clock.advance(0.1);
    window->layoutIfNeeded();
  }
};

TEST(PillVideoProgressViewTest, ProgressShowsAtOnceThenCountsUp) {
  ShownPill shown;
  PillVideoProgressView& pill = *shown.pill;
  pill.setProgress(40);
  EXPECT_EQ(pill.label()->text(), "40%") << "from 0 the value shows at once";
  pill.setProgress(70);
  std::vector<std::string> texts;
  for (int tick = 1; tick <= 60; ++tick) {
    shown.frame();
    texts.push_back(pill.label()->text());
    if (!pill.countUp().isCounting()) {
      EXPECT_EQ(tick, 56) << "settles at the 56th tick";
      break;
    }
  }
  EXPECT_EQ((std::vector<std::string>(texts.begin(), texts.begin() + 4)),
            (std::vector<std::string>{"43%", "46%", "48%", "50%"}));
  EXPECT_EQ(texts.back(), "70%");
  pill.setProgress(50);
  EXPECT_EQ(pill.label()->text(), "50%") << "a lower value jumps";
  pill.setProgress(50);
  EXPECT_FALSE(pill.countUp().isCounting());
  pill.setProgress(90);
  shown.frame();
  pill.setProgress(0);
  EXPECT_EQ(pill.label()->text(), "0%");
  EXPECT_FALSE(pill.countUp().isCounting());
}

// A pill that cannot be seen (faded out as its video is done, out of its
// window) asks for no frames while its count goes on; seen again, it shows
// at once what a count seen all along shows, and counts on with it.
TEST(PillVideoProgressViewTest, APillThatCannotBeSeenCountsWithoutFrames) {
  static const struct {
    const char* what;
    std::function<void(ShownPill&)> hide, show;
  } cases[] = {
      {"faded out", [](ShownPill& s) { s.pill->setAlpha(0); }, [](ShownPill& s) { s.pill->setAlpha(1); }},
      {"out of its window", [](ShownPill& s) { s.pill->removeFromSuperview(); },
       [](ShownPill& s) { s.window->addSubview(s.pill); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownPill shown;
    PillVideoProgressView& pill = *shown.pill;
    // The same count on a clock of its own, watching no view: what the
    // pill would show.
    ui::ManualTimeline referenceClock;
    std::string seen;
    PercentCountUp reference(referenceClock, [&](const std::string& t) { seen = t; });
    auto frame = [&] {
      shown.frame();
      referenceClock.advance(0.1);
    };
    pill.setProgress(10);
    reference.start(10, true);
    pill.setProgress(70);
    reference.start(70, false);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(pill.label()->text(), seen);
    c.hide(shown);
    // The tick already asked for finds the pill unseen.
    frame();
    const std::uint64_t timers = shown.clock.timersRun();
    const std::string hidden = pill.label()->text();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(shown.clock.timersRun(), timers) << "timers fired for a pill no one sees";
    EXPECT_EQ(pill.label()->text(), hidden);
    EXPECT_TRUE(pill.countUp().isCounting());
    c.show(shown);
    shown.window->layoutIfNeeded();
    EXPECT_EQ(pill.label()->text(), seen) << "seen again, it shows the count so far";
    for (int i = 0; i < 40; ++i) {
      frame();
      EXPECT_EQ(pill.label()->text(), seen) << "after frame " << i;
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen
