/*
 * Presents the in-app web page as a sheet and follows the address its browser button hands to the
 * system. The page loads its first address once; finished navigations then change what the button
 * opens without causing another request. The advances give the sheet time to appear and to go
 * away.
 */
#include "app/ui/in_app_web_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(InAppWebViewTest, TheBrowserButtonOpensTheLastFinishedPageAndCloseDismissesTheSheet) {
  ui::TestApp app;
  auto presenter = std::make_shared<ui::ViewController>();
  app.setRoot(presenter);
  app.layout();
  presentInAppWebView(*presenter, "https://zorb.app/terms");
  app.advance(0.5);
  ui::ViewController* sheet = presenter->presentedViewController();
  ASSERT_NE(sheet, nullptr);
  EXPECT_DOUBLE_EQ(sheet->sheetPresentationController().preferredCornerRadius, 40);
  auto* page = static_cast<WebPageView*>(app.find(ui::byType("WebPageView")));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->webView().requests().size(), 1u);
  EXPECT_EQ(page->webView().requests()[0], (ui::WebView::URLRequest{"https://zorb.app/terms", 60}));

  ui::View* browser = app.find(ui::byId("openInBrowser"));
  // No navigation has finished yet, so the button falls back on the address the sheet was opened
  // with. The next tap follows a finished page, and the last one shows that a missing address
  // leaves the previous one in place.
  app.tap(*browser);
  page->webView().finishNavigation(std::string("https://zorb.app/privacy"));  // a followed link
  app.advance(0.1);
  app.tap(*browser);
  page->webView().finishNavigation(std::nullopt);  // a failed load reports no address
  app.advance(0.1);
  app.tap(*browser);
  EXPECT_EQ(app.window().system().openedURLs,
            (std::vector<std::string>{"https://zorb.app/terms", "https://zorb.app/privacy", "https://zorb.app/privacy"}));
  EXPECT_EQ(page->webView().requests().size(), 1u) << "no reload when the address changes";

  app.tap(*app.find(ui::byAccessibilityLabel("Close")));
  app.advance(1);
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace zorb::appui
