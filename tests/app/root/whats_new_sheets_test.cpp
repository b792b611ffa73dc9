// The main screen's what's-new sheet in the assembled app, against the
// development backend and its flag values: an app opened before shows the
// announcement for its version with the picture read from the development
// web server, and the sheet's button closes it and follows its link.
#include "app/root/whats_new_sheets.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session/screens/whats_new_config.h"
#include "platform/ui/views/image_view.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class WhatsNewSheetsTest : public testing::RunningAppFixture {
 protected:
  // A released version inside the announcement's range, on a device where
  // the app was opened once before.
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults& defaults) override {
    options.settings.shortVersion = "1.52";
    defaults.set("appOpenCount", std::int64_t{1});
  }
  // Whether a person sees a view matching `query` in any window.
  bool visible(const ui::ViewQuery& query) {
    for (ui::Window* window : app_->windows().windows()) {
      if (!window->isHidden() && ui::WindowDriver(*window).findVisible(query)) return true;
    }
    return false;
  }
};

TEST_F(WhatsNewSheetsTest, TheSecondOpenShowsTheAnnouncementWhoseButtonClosesItAndFollowsItsLink) {
  // "Skip" on the sign-in screen: an anonymous session, whose flag values
  // the main screen reads.
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return shown(ui::byId("onboarding.skip")) != nullptr;
      },
      60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));

  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return visible(ui::byId("whatsNew.content"));
  }))
      << "no what's-new sheet\n" << [&] {
           std::string all;
           for (ui::Window* window : app_->windows().windows()) all += ui::WindowDriver(*window).dump();
           return all;
         }();
  // The title names the app's version, and the picture came from the web
  // server (a sheet whose picture failed shows none).
  settle(1);
  EXPECT_TRUE(visible(ui::byText("New in 1.52")));
  EXPECT_TRUE(visible(ui::byId("whatsNew.image")));

  ASSERT_TRUE(tapWhenShown(ui::byId("whatsNew.button"))) << whatTakes(ui::byId("whatsNew.button"));
  EXPECT_TRUE(waitUntil([&] { return !visible(ui::byId("whatsNew.content")); })) << "the sheet stays";
  // The link goes to the app's link handling once the sheet has gone:
  // voice mode is for signed-in people, so an anonymous one is sent to
  // sign in.
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("login.google")) != nullptr; }))
      << "the button's link did not reach the app's links";
}

}  // namespace
}  // namespace zorb::root
