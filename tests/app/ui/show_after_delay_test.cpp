#include "app/ui/show_after_delay.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// Alpha of `v` as drawn: its own times that of every ancestor.
double alphaShown(const ui::View& v) {
  double a = 1;
  for (const ui::View* p = &v; p; p = p->superview()) a *= p->alpha();
  return a;
}

TEST(ShowAfterDelayTest, AppearingTurnsTheFlagOnAtOnceUnderADelayedSpring) {
  ui::TestApp app;
  auto& host = app.setRoot(VStack({ShowAfterDelay(Text("Working"), 1.5), ProgressViewShowAfterDelay(1.5)}));
  app.layout();
  app.advance(0.01);
  const ui::View* text = app.find(ui::byText("Working"));
  ASSERT_NE(text, nullptr);
  EXPECT_DOUBLE_EQ(alphaShown(*text), 1);  // the flag is on; the animation holds it back
  const auto& records = host.hostingView().animator()->records();
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    EXPECT_EQ(r.parameters.delay, 1.5);
    EXPECT_EQ(r.parameters.timing.kind, ui::CurveKind::spring);
  }
}

TEST(ShowAfterDelayTest, LoadingOverlaySwapsContentForSpinner) {
  ui::TestApp app;
  app.setRoot(VStack({loadingOverlay(Text("Copy"), /*isLoading=*/true, /*invertedTint=*/true)}));
  app.layout();
  EXPECT_LT(alphaShown(*app.find(ui::byText("Copy"))), 0.01);
  app.setRoot(VStack({loadingOverlay(Text("Copy"), /*isLoading=*/false, /*invertedTint=*/true)}));
  app.advance(1);
  EXPECT_DOUBLE_EQ(alphaShown(*app.find(ui::byText("Copy"))), 1);
}

}  // namespace
}  // namespace zorb::appui
