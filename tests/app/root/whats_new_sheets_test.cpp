// The main screen's what's-new sheet in the assembled app, against the
// development backend and its flag values: an app opened before shows the
// announcement for its version with the picture read from the development
// web server, and the sheet's button closes it and follows its link; a
// dismissed announcement stays dismissed when the app starts again in the
// same home, while a different one still shows; a person who signs in with
// Google straight from the sign-in screen gets it as well, once the flag
// values of the signed-in account have come. On a phone the sheet opens
// fitted to the announcement's measured content.
#include "app/root/whats_new_sheets.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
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
    if (laterAnnouncement_) {
      // A second announcement for the same version, after the first in the
      // config's order.
      std::ifstream in(flags_);
      auto values = nlohmann::json::parse(in);
      values["dynamic_configs"]["ios_whats_new_sheet"]["sheets"].push_back(
          {{"id", "image-tab"}, {"shownRangeStart", "1.0"}, {"shownRangeEnd", "99.0"},
           {"title", "Pictures in the side bar"}, {"description", "Find every picture you made."}});
      std::ofstream(flags_) << values.dump();
    }
  }
  // Whether a person sees a view matching `query` in any window.
  bool visible(const ui::ViewQuery& query) {
    for (ui::Window* window : app_->windows().windows()) {
      if (!window->isHidden() && ui::WindowDriver(*window).findVisible(query)) return true;
    }
    return false;
  }
  // Passes the sign-in screen (a stored session skips it) and waits for the
  // what's-new sheet.
  ::testing::AssertionResult sheetShown() {
    bool skipped = false;
    if (waitUntil(
            [&] {
              answerPrompts();
              if (!skipped) {
                if (ui::View* skip = shown(ui::byId("onboarding.skip"))) {
                  ui::WindowDriver(*skip->window()).tap(*skip);
                  skipped = true;
                }
              }
              return visible(ui::byId("whatsNew.content"));
            },
            60s)) {
      return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "no what's-new sheet\n";
    for (ui::Window* window : app_->windows().windows()) failure << ui::WindowDriver(*window).dump();
    return failure;
  }

  // The presented controller, among `c`'s children and presentations,
  // whose view holds `view`.
  static ui::ViewController* presentationHolding(ui::ViewController* c, const ui::View& view) {
    if (!c) return nullptr;
    for (const auto& child : c->children()) {
      if (auto* found = presentationHolding(child.get(), view)) return found;
    }
    if (auto* found = presentationHolding(c->presentedViewController(), view)) return found;
    return c->presentingViewController() && view.isDescendant(c->view()) ? c : nullptr;
  }

  bool laterAnnouncement_ = false;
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

TEST_F(WhatsNewSheetsTest, OnAPhoneTheSheetRestsFittedToItsContent) {
  ASSERT_TRUE(sheetShown());
  settle(1);
  ui::ViewController* sheet = nullptr;
  ui::View* content = nullptr;
  ui::Window* window = nullptr;
  for (ui::Window* w : app_->windows().windows()) {
    if (ui::View* found = ui::WindowDriver(*w).find(ui::byId("whatsNew.content"))) {
      content = found;
      window = w;
      sheet = presentationHolding(w->rootViewController(), *found);
    }
  }
  ASSERT_TRUE(sheet && content) << "no sheet holds the announcement";
  // Two rests: the full height and one fitted to the content, where it
  // opens: the content's height and the title bar's 44 points over the
  // window's bottom safe area.
  EXPECT_EQ(sheet->sheetPresentationController().detents.size(), 2u);
  const ui::WindowDriver hands(*window);
  const double contentHeight = hands.frameInWindow(*content).height();
  const double expected = contentHeight + 44;
  const ui::Rect shown = hands.frameInWindow(*sheet->view());
  EXPECT_NEAR(shown.height(), expected, 1) << "content " << contentHeight << ", window " << window->bounds().height();
  EXPECT_LT(shown.height(), window->bounds().height() - window->windowSafeAreaInsets().top - 20)
      << "the sheet opened at its full height";
  // The whole announcement shows without scrolling: its button takes a tap.
  ui::View* button = hands.find(ui::byId("whatsNew.button"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(hands.isHittable(*button)) << whatTakes(ui::byId("whatsNew.button"));
}

TEST_F(WhatsNewSheetsTest, ADismissedAnnouncementStaysDismissedAtTheNextStartWhileAnotherStillShows) {
  ASSERT_TRUE(sheetShown());
  settle(1);
  ASSERT_TRUE(visible(ui::byText("New in 1.52")));
  // Swiped down: the presentation holding the sheet goes.
  ui::ViewController* sheet = nullptr;
  for (ui::Window* window : app_->windows().windows()) {
    if (ui::View* content = ui::WindowDriver(*window).find(ui::byId("whatsNew.content"))) {
      sheet = presentationHolding(window->rootViewController(), *content);
    }
  }
  ASSERT_TRUE(sheet && sheet->interactiveDismiss()) << "no sheet to swipe down";
  ASSERT_TRUE(waitUntil([&] { return !visible(ui::byId("whatsNew.content")); })) << "the sheet stays";
  // Kept as the JSON text of the list, the form the choice reads.
  EXPECT_EQ(defaults_->string("dismissedWhatsNewSheetIDs"), std::optional<std::string>(R"(["voice-mode"])"));

  // The same home, the settings file read again; the config now also holds
  // a later announcement, which only shows when the first is skipped.
  TearDown();
  laterAnnouncement_ = true;
  SetUp();
  EXPECT_EQ(app_->userManager()->get(chat::keys::dismissedWhatsNewSheetIDs),
            std::vector<std::string>{"voice-mode"});
  ASSERT_TRUE(sheetShown());
  settle(1);
  EXPECT_TRUE(visible(ui::byText("Pictures in the side bar")));
  EXPECT_FALSE(visible(ui::byText("New in 1.52"))) << "the dismissed announcement came back";
}

TEST_F(WhatsNewSheetsTest, SigningInWithGoogleFromTheSignInScreenShowsTheAnnouncement) {
  ASSERT_TRUE(signInWithGoogle());
  EXPECT_TRUE(waitUntil([&] {
    answerPrompts();
    return visible(ui::byId("whatsNew.content"));
  })) << "the main screen never read the remote configuration";
  EXPECT_TRUE(visible(ui::byText("New in 1.52")));
}

}  // namespace
}  // namespace zorb::root
