/*
 * Mounts small shared views in a test app and checks what ends up in the view tree. The tests feed
 * the views through handles they keep outside the tree: a stored completion, a state handle or a
 * callback. After a change, app.advance() lets rebuilds and animations proceed before the tree is
 * searched again. A view pointer held across a rebuild doubles as an identity check.
 */
#include "app/ui/small_shared_views.h"

#include <gtest/gtest.h>

#include "app/ui/app_environment.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

AuthenticatedRequest request() { return {*foundation::Url::parse("https://assets.zorb.app/p.png"), {}, 60}; }

TEST(SmallSharedViewsTest, ALazyImageIsClearUntilItArrivesAndAFailureIsLoggedAndStaysClear) {
  // Both outcomes run the same steps in a fresh app, so neither a delivered image nor a log line
  // carries over from one round to the next.
  for (bool fails : {false, true}) {
    ui::TestApp app;
    std::function<void(Result<ui::Image>)> answer;
    std::vector<std::string> lines;
    app.setRoot(LazyImageView(request())
                    .frame(100, 100)
                    .environment(AppEnvironment::imagePipeline(),
                                 ImagePipeline([&](const AuthenticatedRequest&, std::function<void(Result<ui::Image>)> d) {
                                   // The fake pipeline answers nothing by itself. It stores the
                                   // completion, which lets the test look at the loading state
                                   // before choosing how the load ends.
                                   answer = std::move(d);
                                 }))
                    .environment(AppEnvironment::log(), AppEnvironment::Log([&](std::string_view m, telemetry::LogLevel l) {
                                   EXPECT_EQ(l, telemetry::LogLevel::warning);
                                   lines.emplace_back(m);
                                 })));
    app.advance(0.1);
    // Must hold before the call below, since invoking an empty std::function throws.
    ASSERT_TRUE(answer);
    EXPECT_EQ(app.find(ui::byType("ImageView")), nullptr) << "no placeholder while loading";
    if (fails) {
      answer(Error("http", "timed out"));
    } else {
      answer(ui::Image::named("p", {50, 50}));
    }
    app.advance(1);
    EXPECT_EQ(app.find(ui::byType("ImageView")) != nullptr, !fails);
    ASSERT_EQ(lines.size(), fails ? 1u : 0u);
    if (fails) {
      EXPECT_EQ(lines[0], "Error loading LazyImageView: http: timed out");
    }
  }
}

TEST(SmallSharedViewsTest, TheHeaderKeepsItsBlurAndShowsTheDividerOnlyWhenAsked) {
  ui::TestApp app;
  ui::State<bool> divider;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    // The handle is copied out during the build, so it is usable only after the first advance has
    // built the component.
    divider = ctx.state<bool>(false);
    return MaterialHeaderView(ui::Color::white(), divider.get()).frame(390, 100);
  }));
  app.advance(0.1);
  auto* blur = static_cast<CustomBlurEffectView*>(app.find(ui::byType("CustomBlurEffectView")));
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->blurRadius(), 30);
  EXPECT_DOUBLE_EQ(blur->colorTintAlpha(), 0.6);
  EXPECT_EQ(app.find(ui::byId("headerDivider")), nullptr);
  divider.set(true);
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byId("headerDivider")), nullptr);
  // Comparing pointers proves that the rebuild with a divider reused the same blur view instead of
  // making a second one.
  EXPECT_EQ(app.find(ui::byType("CustomBlurEffectView")), blur) << "the blur stays";
}

TEST(SmallSharedViewsTest, TheNoConnectionCapsuleDimsWhilePressedAndRetriesOnceOnRelease) {
  ui::TestApp app;
  int retries = 0;
  app.setRoot(NoInternetConnectionView([&] { ++retries; }));
  app.advance(0.1);
  ui::View* label = app.find(ui::byText("No internet connection"));
  ASSERT_NE(label, nullptr);
  ui::Rect f = app.frameInWindow(*label);
  app.window().touchDown(1, {f.midX(), f.midY()});
  app.advance(0.6);
  double alpha = 1;
  // The dimming may sit on an ancestor of the label, so the alphas are multiplied up to the root.
  for (ui::View* v = label; v; v = v->superview()) alpha *= v->alpha();
  EXPECT_DOUBLE_EQ(alpha, 0.5);
  // The press is held for 0.6 s without a retry; the callback has to wait for the release.
  EXPECT_EQ(retries, 0);
  app.window().touchUp(1, {f.midX(), f.midY()});
  app.advance(0.6);
  EXPECT_EQ(retries, 1);
}

TEST(SmallSharedViewsTest, TheRouteButtonIsThePickerItWasGiven) {
  ui::TestApp app;
  auto picker = std::make_shared<ui::RoutePickerView>();
  app.setRoot(RouteButtonView(picker));
  app.advance(0.1);
  EXPECT_EQ(app.find(ui::byType("RoutePickerView")), picker.get());
  app.tap(*picker);
  EXPECT_EQ(app.window().system().routePickerPresentations, 1);
}

TEST(SmallSharedViewsTest, TheTipsArrowSitsInsetOnItsAlignmentAndALongTitleWraps) {
  // The centre lies 3 above the bottom edge, 60 - 3 = 57. Bottom alignment centres it at 200 / 2 =
  // 100, while the trailing one insets it by 28, 200 - 28 = 172.
  EXPECT_EQ(sharedTipArrowCenter({200, 60}, ui::Alignment::bottom(), 28, 3), (ui::Point{100, 57}));
  EXPECT_EQ(sharedTipArrowCenter({200, 60}, ui::Alignment::bottomTrailing(), 28, 3), (ui::Point{172, 57}));

  ui::TestApp app;
  ui::State<std::string> title;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    title = ctx.state<std::string>("Hold to speak");
    return SharedTipView({.arrowAlignment = ui::Alignment::bottom(), .title = title.get()}).frame(200, std::nullopt);
  }));
  app.advance(0.1);
  const ui::View* bubble = app.find(ui::byId("tipBubble"));
  const ui::View* arrow = app.find(ui::byId("tipArrow"));
  ASSERT_TRUE(bubble && arrow);
  ui::Rect b = app.frameInWindow(*bubble), a = app.frameInWindow(*arrow);
  EXPECT_NEAR(a.midY(), b.maxY() - 3, 1e-6) << "half of the diamond sticks out below";
  EXPECT_NEAR(a.midX(), b.midX(), 1e-6);
  EXPECT_EQ(app.find(ui::byType("ImageView"), bubble->superview()), nullptr) << "no image: the title alone";
  const double oneLine = b.height();
  title.set("Hold the button and speak your prompt; let go to send it to the image model");
  app.advance(0.5);
  // More than twice the height of one line takes at least three lines, as padding does not grow
  // with the text.
  EXPECT_GT(app.frameInWindow(*app.find(ui::byId("tipBubble"))).height(), oneLine * 2);
}

}  // namespace
}  // namespace zorb::appui
