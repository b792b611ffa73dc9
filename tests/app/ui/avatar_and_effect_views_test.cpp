/*
 * Drives the avatar, variable blur, waveform and zoomable picture views, mostly inside a test app,
 * and reads the results back from the view tree, frames and pixels. A test sets a root view, lets
 * the app advance or lay out, and then searches the tree; after a change of state it advances
 * again before looking. Pure helpers, such as the blur mask and the bar spacing, are called
 * directly.
 */
#include "app/ui/avatar_and_effect_views.h"

#include <gtest/gtest.h>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(AvatarTest, APictureShowsWhenLoadedAndThePlaceholderOtherwise) {
  runtime::CurrentValueSubject<std::optional<models::UserProfile>> profile{std::nullopt};
  auto source = std::make_shared<ProfilePictureSource>();
  source->userProfile = profile;
  std::vector<std::function<void(std::optional<ui::Image>)>> loads;
  source->loadAuthenticatedImage = [&](const std::string& url, std::function<void(std::optional<ui::Image>)> done) {
    EXPECT_EQ(url, "https://assets.zorb.app/me.png");
    // The completion is kept instead of called, so the test chooses when the picture arrives.
    loads.push_back(std::move(done));
  };
  ui::TestApp app;
  app.setRoot(UserProfileAvatarImageView(80).environmentObject(source));
  app.advance(0.1);
  const ui::View* placeholder = app.find(ui::byId("avatarPlaceholder"));
  ASSERT_NE(placeholder, nullptr) << "signed out";
  EXPECT_DOUBLE_EQ(app.frameInWindow(*placeholder).width(), 40) << "the symbol is half the side";

  models::UserProfile me;
  me.profileImage = "https://assets.zorb.app/me.png";
  profile.send(me);
  // No advance lies between sending the profile and this check: the load has to be requested
  // during the send itself.
  ASSERT_EQ(loads.size(), 1u);
  loads[0](ui::Image::named("me", {200, 200}));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byId("avatarPlaceholder")), nullptr);
  EXPECT_NE(app.find(ui::byType("ImageView")), nullptr);

  // Losing the address must also drop a picture that has already been loaded and shown.
  me.profileImage.reset();
  profile.send(me);
  app.advance(1);
  EXPECT_NE(app.find(ui::byId("avatarPlaceholder")), nullptr) << "no address: the placeholder";
}

TEST(VariableBlurTest, TheMaskIsStrongestAtTheBlurredEdgeAndClearPastTheOffset) {
  for (auto direction : {VariableBlurDirection::blurredTopClearBottom, VariableBlurDirection::blurredBottomClearTop}) {
    ui::PixelBuffer mask = VariableBlurUIView::maskImage(direction, 0.5);
    // The mask is read as 100 pixels wide with four bytes per pixel, alpha last, at column 50. Row
    // 20, for example, is at (20 * 100 + 50) * 4 + 3 = 8203.
    auto alphaAt = [&](int row) { return mask.rgba[(static_cast<std::size_t>(row) * 100 + 50) * 4 + 3]; };
    const bool top = direction == VariableBlurDirection::blurredTopClearBottom;
    // The two directions mirror each other, so row r of one matches row 99 - r of the other: 0 and
    // 99, 50 and 49, 20 and 79. With an offset of 0.5 the mask is clear from the middle on.
    EXPECT_GE(alphaAt(top ? 0 : 99), 250);
    EXPECT_EQ(alphaAt(top ? 50 : 49), 0);
    EXPECT_EQ(alphaAt(top ? 99 : 0), 0);
    EXPECT_GT(alphaAt(top ? 20 : 79), alphaAt(top ? 40 : 59)) << "fading towards the offset";
  }
}

TEST(VariableBlurTest, AnUpdateRebuildsOncePerChangedValueAndAMissingFilterLeavesAPlainBlur) {
  ui::TestApp app;
  // Assigned while the component builds, so these handles are of use only after that.
  ui::State<double> radius, offset;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    radius = ctx.state<double>(20);
    offset = ctx.state<double>(0);
    return VariableBlurView(radius.get(), VariableBlurDirection::blurredTopClearBottom, offset.get()).frame(200, 100);
  }));
  app.advance(0.1);
  auto* blur = static_cast<VariableBlurUIView*>(app.find(ui::byType("VariableBlurUIView")));
  ASSERT_NE(blur, nullptr);
  // Later counts are compared with this one, so the checks don't depend on how many updates the
  // first build took.
  const int made = blur->blurUpdates();
  EXPECT_DOUBLE_EQ(blur->backdropScale(), 3);
  app.window().setNeedsLayout();
  app.advance(0.1);
  EXPECT_EQ(blur->blurUpdates(), made) << "unchanged values touch nothing";
  radius.set(30);
  offset.set(0.5);
  app.advance(0.1);
  // Radius and offset cost one update apiece, even though both were set before the same advance.
  EXPECT_EQ(blur->blurUpdates(), made + 2);
  EXPECT_DOUBLE_EQ(blur->variableBlur()->inputRadius, 30);

  // With the last argument false there is no variable blur, and the regular blur style stays in
  // place.
  VariableBlurUIView plain(20, VariableBlurDirection::blurredTopClearBottom, 0, false);
  plain.updateBlur();
  EXPECT_FALSE(plain.variableBlur());
  EXPECT_EQ(plain.effect->style, ui::BlurStyle::regular);
}

TEST(WaveFormTest, BarsSpreadOverTheWidthOrOverflowBothEdgesEqually) {
  EXPECT_DOUBLE_EQ(waveFormSpacing(100, 1), 0);
  // A bar takes 2.5 points: five use 12.5 of 100, and the remaining 87.5 is shared by four gaps of
  // 21.875. One bar has no gap to divide by, and eight bars need 20 points where 10 are available,
  // so the spacing stops at 0 instead of going negative.
  EXPECT_DOUBLE_EQ(waveFormSpacing(100, 5), (100 - 12.5) / 4);
  EXPECT_DOUBLE_EQ(waveFormSpacing(10, 8), 0);
  struct Picture {
    std::vector<float> samples;
    double width;
  };
  for (const Picture& p : {Picture{{0.5f}, 100}, Picture{{0, 1, 0.5f}, 100}, Picture{std::vector<float>(8, 1), 10}}) {
    ui::TestApp app;
    app.setRoot(WaveFormView(p.samples).frame(p.width, 40));
    app.advance(0.1);
    auto bars = app.findAll(ui::byType("Shape"));
    ASSERT_EQ(bars.size(), p.samples.size());
    const double mid = app.frameInWindow(*app.find(ui::byType("GeometryReader"))).midX();
    ui::Rect first = app.frameInWindow(*bars.front()), last = app.frameInWindow(*bars.back());
    // Holds for the overflowing picture too: eight bars make 20 points in a width of 10, so 5
    // stick out on either side.
    EXPECT_NEAR((first.minX() + last.maxX()) / 2, mid, 1e-6) << "centred";
    for (std::size_t i = 0; i < bars.size(); ++i) {
      // A sample of 0 gives a bar of no height, which still counts as a shape and keeps its slot.
      EXPECT_DOUBLE_EQ(app.frameInWindow(*bars[i]).height(), 40 * p.samples[i]);
    }
    if (p.samples.size() == 3) {
      // Three bars of 2.5 and two gaps of 46.25 add up to 100.
      EXPECT_NEAR(last.maxX() - first.minX(), 100, 1e-6) << "edge to edge";
    }
  }
}

TEST(ZoomScrollViewTest, ASmallPictureIsScaledUpToFitCentredAndZoomsNoFurtherThanTwice) {
  ui::TestApp app({.screen = {400, 800}, .safeArea = {}});
  auto controller = std::make_shared<ZoomScrollViewController>(ui::Image::named("logo", {100, 50}));
  app.setRoot(controller);
  app.layout();
  // The fit is the smaller of 400 / 100 = 4 and 800 / 50 = 16. At 4 the picture is 400 by 200,
  // which leaves 600 points of height, 300 above and 300 below, and nothing at the sides.
  EXPECT_DOUBLE_EQ(controller->scrollView().zoomScale(), 4);
  ui::EdgeInsets insets = controller->scrollView().contentInset();
  EXPECT_DOUBLE_EQ(insets.top, 300);
  EXPECT_DOUBLE_EQ(insets.top, insets.bottom);
  EXPECT_DOUBLE_EQ(insets.left, 0);
  // With the minimum down at 1, the upper limit of 2 alone decides the result; it lies below the
  // fitted scale of 4.
  controller->scrollView().minimumZoomScale = 1;
  controller->scrollView().setZoomScale(5);
  EXPECT_DOUBLE_EQ(controller->scrollView().zoomScale(), 2) << "twice its own size at most";
}

}  // namespace
}  // namespace zorb::appui
