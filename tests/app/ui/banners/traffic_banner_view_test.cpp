// The traffic banner: its items, the close button, inline links in the
// title and the lengths that grow with the text size.
#include "app/ui/banners/traffic_banner_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(TrafficBannerView, ShowsIconTitleAndCloseAndHidesWhenClosed) {
  ui::TestApp app;
  int taps = 0;
  app.setRoot(VStack({TrafficBannerView({.screen = "auth", .icon = "exclamationmark.triangle", .title = "Slow today"}),
                      Button("below", [&] { ++taps; })}));
  app.advance(0.1);
  ASSERT_NE(app.find(ui::byId("trafficBanner")), nullptr);
  EXPECT_NE(app.find(ui::byText("Slow today")), nullptr);
  const ui::Rect title = app.frameInWindow(*app.find(ui::byText("Slow today")));
  const ui::Rect banner = app.frameInWindow(*app.find(ui::byId("trafficBanner")));
  // The padding of 14 and the spacing of 12 make 26 points; anything beyond that is the icon's own
  // width, which is not fixed here.
  EXPECT_GT(title.minX() - banner.minX(), 14 + 12) << "the icon and its spacing come first";
  app.tap(*app.find(ui::byId("trafficBanner.close")));
  // The title is looked for after half a second, which leaves time for a removal that is animated.
  app.advance(0.5);
  EXPECT_EQ(app.find(ui::byText("Slow today")), nullptr);
  // The tap on the close control must not reach the button under the banner as well.
  EXPECT_EQ(taps, 0);
}

TEST(TrafficBannerView, WithoutIconTheTitleStartsAfterThePadding) {
  ui::TestApp app;
  app.setRoot(TrafficBannerView({.screen = "auth", .title = "Hello"}));
  app.advance(0.1);
  const ui::Rect title = app.frameInWindow(*app.find(ui::byText("Hello")));
  const ui::Rect banner = app.frameInWindow(*app.find(ui::byId("trafficBanner")));
  // Without an icon its spacing goes too. Were the 12 points kept, the title would start at 26.
  EXPECT_DOUBLE_EQ(title.minX() - banner.minX(), 14);
}

// A link needs closed brackets followed directly by closed parentheses with something between
// them. Text that falls short of this stays as typed, brackets included, so nothing the banner
// says gets lost. The target is taken as it stands, without a check that it is a web address:
// "[a](x) and [b](y)" shows "a and b" with the links "x" and "y".
TEST(BannerTitleText, InlineLinksBecomeLinkRuns) {
  static const struct {
    const char* title;
    const char* shown;
    std::vector<std::string> links;
  } cases[] = {
      {"Plain", "Plain", {}},
      {"See [status](https://status.example) now", "See status now", {"https://status.example"}},
      {"[a](x) and [b](y)", "a and b", {"x", "y"}},
      {"Broken [link](no end", "Broken [link](no end", {}},
      {"Empty [target]() here", "Empty [target]() here", {}},
      {"Just [brackets]", "Just [brackets]", {}},
  };
  for (const auto& c : cases) {
    const ui::AttributedString text = bannerTitleText(c.title);
    EXPECT_EQ(text.string(), c.shown) << c.title;
    std::vector<std::string> links;
    text.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
      // A link is recorded once per run, so a label split into several runs would show up here as
      // a repeated target. Plain runs carry no link and are skipped.
      if (a.link) links.push_back(*a.link);
    });
    EXPECT_EQ(links, c.links) << c.title;
  }
}

}  // namespace
}  // namespace zorb::appui
