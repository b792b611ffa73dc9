/*
 * Checks which parts an ErrorView builds from its text, button configuration and title choice,
 * where it places them, and how RetryButton and RateLimitView measure themselves. The layout tests
 * put a view in a TestApp window, set its frame, mostly from sizeThatFits, and run app.layout()
 * before they read subview frames. Expected positions are mostly sums of measured sizes and fixed
 * gaps, so they follow the font metrics but fail when a gap changes.
 */
#include "app/conversation/cells/reply/error_view.h"

#include <gtest/gtest.h>

#include "app/conversation/cells/reply/rate_limit_view.h"
#include "app/conversation/cells/reply/retry_button.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// The icon name is fixed here, so a test that wants a button without an icon has to build the
// ButtonConfiguration itself.
ErrorView::ButtonConfiguration retry(std::function<void()> action = {}, bool big = false) {
  return {"Retry", "arrow.clockwise", big, std::move(action)};
}

TEST(ErrorViewTest, PartsFollowTextButtonAndTitleChoice) {
  static const struct {
    const char* name;
    bool text, button, asTitle;
    bool icon, headline, line;
    const char* headlineText;
  } cases[] = {
      {"nothing", false, false, false, false, false, false, ""},
      {"text as title without button", true, false, true, false, false, false, ""},
      {"text only", true, false, false, false, false, true, ""},
      {"text and button", true, true, false, true, true, true, "An error occurred"},
      {"text as title and button", true, true, true, true, true, false, "Quota gone"},
      {"button only", false, true, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text changes place with the other two choices. With a button and asTitle false it is the
    // line, under the headline "An error occurred"; with a button and asTitle true it becomes the
    // headline and there is no line. With asTitle true but no button it is not shown at all.
    ErrorView v(c.text ? std::optional<std::string>("Quota gone") : std::nullopt,
                c.button ? std::optional(retry()) : std::nullopt, c.asTitle);
    EXPECT_EQ(v.iconView() != nullptr, c.icon);
    EXPECT_EQ(v.errorOccurredLabel() != nullptr, c.headline);
    EXPECT_EQ(v.messageLabel() != nullptr, c.line);
    EXPECT_EQ(v.retryButton() != nullptr, c.button);
    if (c.headline) {
      EXPECT_EQ(v.errorOccurredLabel()->text(), c.headlineText);
    }
    // Two rows get here, "nothing" and "text as title without button". A view without parts still
    // measures 16 high, not 0.
    if (!c.icon && !c.line && !c.button) {
      EXPECT_TRUE(v.subviews().empty());
      EXPECT_EQ(v.sizeThatFits({300, 0}).height, 16);
    }
  }
}

TEST(ErrorViewTest, ColumnStacksIconHeadlineButtonThenLineAndMeasuresTheSame) {
  ui::TestApp app;
  auto v = std::make_shared<ErrorView>("The server did not answer.", retry(), false);
  app.window().addSubview(v);
  const ui::Size fit = v->sizeThatFits({358, 0});
  v->setFrame({16, 100, 358, fit.height});
  app.layout();
  const ui::Rect icon = v->iconView()->frame();
  const ui::Rect headline = v->errorOccurredLabel()->frame();
  const ui::Rect button = v->retryButton()->frame();
  const ui::Rect line = v->messageLabel()->frame();
  EXPECT_EQ(icon.minY(), 16);
  EXPECT_DOUBLE_EQ(icon.midX(), 179);
  // 32 is the 16 above the icon plus the 16 below it. Sideways the headline keeps 16 on both
  // sides, 358 - 32 = 326, and 179 is the middle of 358.
  EXPECT_EQ(headline.minY(), icon.height() + 32);
  EXPECT_EQ(headline.minX(), 16);
  EXPECT_EQ(headline.width(), 326);
  EXPECT_EQ(button.minY(), headline.maxY() + 16);
  EXPECT_DOUBLE_EQ(button.midX(), 179) << "centred when there is a text";
  EXPECT_EQ(line.minY(), button.maxY() + 16) << "the explanation stands below the button";
  EXPECT_EQ(fit.height, line.maxY() + 16);

  // A button alone stands at the left edge.
  auto alone = std::make_shared<ErrorView>(std::nullopt, retry({}, true), false);
  app.window().addSubview(alone);
  const ui::Size aloneFit = alone->sizeThatFits({358, 0});
  alone->setFrame({16, 400, 358, aloneFit.height});
  app.layout();
  // Without a text the side margin is gone too, so x is 0 and not 16. The 16 above and below the
  // button remain.
  EXPECT_EQ(alone->retryButton()->frame().origin, (ui::Point{0, 16}));
  EXPECT_EQ(aloneFit.height, 16 + alone->retryButton()->frame().height() + 16);
}

TEST(RetryButtonTest, MeasuresAroundIconAndTitleAndRunsTheCurrentAction) {
  ui::TestApp app;
  int first = 0, second = 0;
  auto withIcon = std::make_shared<RetryButton>(retry([&] { ++first; }));
  auto bare = std::make_shared<RetryButton>(ErrorView::ButtonConfiguration{"Edit", std::nullopt, false, {}});
  double y = 200;
  for (auto& b : {withIcon, bare}) {
    app.window().addSubview(b);
    const ui::Size icon = b->iconImageView->sizeThatFits({300, 300});
    const ui::Size title = b->titleLabel->sizeThatFits({300, 300});
    const ui::Size fit = b->sizeThatFits({300, 300});
    // The 50 is made of 20 before the icon, 10 between icon and title and 20 after the title. The
    // button without an icon name must give the same sum, though its title is centred.
    EXPECT_EQ(fit.width, icon.width + title.width + 50);
    EXPECT_EQ(fit.height, std::max(icon.height, title.height) + 20);
    // The padding alone takes 50 by 20, so 40 by 10 is too small for either button and must come
    // back unchanged.
    EXPECT_EQ(b->sizeThatFits({40, 10}), (ui::Size{40, 10})) << "limited to the proposal";
    b->setFrame({20, y, fit.width, fit.height});
    y += 100;
  }
  app.layout();
  EXPECT_EQ(withIcon->iconImageView->frame().minX(), 20);
  EXPECT_EQ(withIcon->titleLabel->frame().minX(), withIcon->iconImageView->frame().maxX() + 10);
  EXPECT_DOUBLE_EQ(bare->titleLabel->frame().midX(), bare->bounds().width() / 2) << "no icon: title centred";

  app.tap(*withIcon);
  // The button must read its action at the moment of the tap. If it kept the one it was built
  // with, the second tap would make first 2 and leave second at 0.
  withIcon->buttonConfiguration.action = [&] { ++second; };
  app.tap(*withIcon);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // Calling an empty std::function throws std::bad_function_call, so the button has to test the
  // action before it runs it.
  app.tap(*bare);  // no action: nothing happens
}

TEST(RetryButtonTest, BigVariantIsBlue) {
  ui::TestApp app;
  auto big = std::make_shared<RetryButton>(retry({}, true));
  app.window().addSubview(big);
  big->setFrame({0, 100, 120, 44});
  app.layout();
  EXPECT_EQ(big->titleLabel->textColor, RetryButton::blue());
  EXPECT_EQ(big->iconImageView->tintColor(), RetryButton::blue());
  EXPECT_EQ(big->backgroundView->baseFillColor, RetryButton::blue());
  // The background has the same full blue as title and icon; it looks paler only through the alpha
  // of its view.
  EXPECT_EQ(big->backgroundView->alpha(), 0.2);
}

TEST(RateLimitViewTest, LineDependsOnSignInAndHeightAddsTheGaps) {
  static const struct {
    const char* name;
    std::optional<session::Credentials> credentials;
    const char* line;
  } cases[] = {
      {"none", std::nullopt, RateLimitView::kSignInLine},
      {"anonymous", session::Credentials::authless({}), RateLimitView::kSignInLine},
      {"signed in", session::Credentials::authed({}), RateLimitView::kWaitLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app;
    auto v = std::make_shared<RateLimitView>(c.credentials);
    EXPECT_EQ(v->titleLabel->text(), "Message limit reached");
    // Having credentials is not enough for the wait line: authless ones get the sign-in line, just
    // like none.
    EXPECT_EQ(v->subtitleLabel->text(), c.line);
    app.window().addSubview(v);
    const ui::Size fit = v->sizeThatFits({358, 0});
    v->setFrame({16, 100, 358, fit.height});
    app.layout();
    const double icon = v->exclamationMark->frame().height();
    EXPECT_EQ(v->titleLabel->frame().minY(), icon + 16);
    EXPECT_EQ(v->subtitleLabel->frame().minY(), v->titleLabel->frame().maxY() + 16);
    // The labels' frames do not include the 16 above the icon, so it is added here. With an icon
    // 24 high and labels 20 high, the title starts at 40, the subtitle at 76 and ends at 96, and
    // the view measures 128.
    EXPECT_EQ(fit.height, 16 + v->subtitleLabel->frame().maxY() + 16);
  }
}

}  // namespace
}  // namespace zorb::conversation
