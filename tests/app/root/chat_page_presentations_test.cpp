// The chat page's presentations in the assembled app, each reached as a
// person reaches it: an account link the system does not open shows the
// in-app web page with the signed link; the presets row's Customize Zorb
// opens the customise sheet, whose Save closes it; the session's request
// for notifications shows the permission prompt over the chat; a reply's
// search card opens the sources sheet with the pages it found; the composer
// keeps its row after the Report Issue sheet's text had the keyboard (a
// hardware one, as on the desktop). The sidebar
// sheet and the image gallery have no way in from the app's own screens:
// the main screen's requests for them show the real screens. The image
// tab's intro comes on its own once the app has been opened often enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/chat/chat_view_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/ui/in_app_web_view.h"
#include "platform/runtime/task_handle.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

constexpr const char* kCarRedirect = "https://owner.car.example/authz_redirect";

class ChatPagePresentationsTest : public testing::RunningAppFixture {
 protected:
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults&) override {
    options.settings.voltaraRedirectURL = kCarRedirect;
  }
  // The open alert titled `title` in any window, or none.
  std::optional<std::pair<ui::Window*, std::size_t>> openAlert(const std::string& title) {
    for (ui::Window* window : app_->windows().windows()) {
      auto& alerts = window->system().alerts;
      for (std::size_t i = 0; i < alerts.size(); ++i) {
        if (alerts[i].title == title && !alerts[i].dismissed) return std::pair{window, i};
      }
    }
    return std::nullopt;
  }
  ui::View* visible(const ui::ViewQuery& query) {
    for (ui::Window* window : app_->windows().windows()) {
      if (ui::View* v = ui::WindowDriver(*window).findVisible(query)) return v;
    }
    return nullptr;
  }
  // The windows as drawn, for people to look at.
  void draw(const std::string& name) { drawWindows("chat_page_presentations", name); }
  std::string dumpAll() {
    std::string out;
    for (ui::Window* window : app_->windows().windows()) out += ui::WindowDriver(*window).dump();
    return out;
  }
};

TEST_F(ChatPagePresentationsTest, AnAccountLinkTheSystemDoesNotOpenShowsTheWebPageWithTheSignedLink) {
  ASSERT_TRUE(signInWithGoogle());
  // The car maker's app is not installed: the system opens no such link.
  app_->window().system().canOpenURL = [](const std::string& url) { return url.rfind(kCarRedirect, 0) != 0; };
  app_->scene().openURLContexts({{"https://accounts.zorb.example/sign-in?redirect=voltara&voltara_request_id=r-77"}});
  appui::WebPageView* page = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (page = dynamic_cast<appui::WebPageView*>(visible(ui::byType("WebPageView")))); }))
      << "no web page came\n" << dumpAll();
  ASSERT_FALSE(page->webView().requests().empty());
  const std::string loaded = page->webView().requests().front().url;
  EXPECT_EQ(loaded.rfind(std::string(kCarRedirect) + "?", 0), 0u) << loaded;
  EXPECT_NE(loaded.find("client=orda"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("request_id=r-77"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("token="), std::string::npos) << loaded;
  EXPECT_TRUE(visible(ui::byId("openInBrowser"))) << "the page's browser button";
  draw("web-page");
}

TEST_F(ChatPagePresentationsTest, ThePresetsCustomizeZorbOpensTheCustomiseSheetWhichSaveCloses) {
  ASSERT_TRUE(signInWithGoogle());
  // The preset is the row's last: the row is swiped along until it shows.
  ui::View* row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = shown(ui::byId("presetsView"))) != nullptr; })) << hands_->dump();
  for (int swipe = 0; swipe < 6 && !shown(ui::byId("preset:Customize Zorb")); ++swipe) {
    hands_->drag(*row, {-300, 0});
    settle(1);
  }
  ASSERT_TRUE(tapWhenShown(ui::byId("preset:Customize Zorb"))) << "no Customize Zorb preset\n" << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return visible(ui::byId("customize.save")) != nullptr; }))
      << "the preset opened no customise sheet\n" << dumpAll();
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("settings.toggle:Enable Customization")) != nullptr; }))
      << "the page's switch\n" << dumpAll();
  draw("customize-zorb");
  ASSERT_TRUE(tapWhenShown(ui::byId("customize.save")));
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("customize.save")) == nullptr; }))
      << "Save left the sheet up\n" << dumpAll();
}

TEST_F(ChatPagePresentationsTest, TheSessionsNotificationRequestShowsThePermissionPromptOverTheChat) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_FALSE(openAlert("Enable Notifications for Zorb"));
  runtime::spawnDetached(loop_, app_->session().requestNotificationsIfNeeded(true));
  std::optional<std::pair<ui::Window*, std::size_t>> alert;
  ASSERT_TRUE(waitUntil([&] { return (alert = openAlert("Enable Notifications for Zorb")).has_value(); }))
      << "the request showed no prompt\n" << dumpAll();
  EXPECT_EQ(alert->first->system().alerts[alert->second].message, "Get notified when Zorb completes your requests.");
  EXPECT_TRUE(hands_->find(ui::byId("pushPermission"))) << "the permission view over the chat";
  draw("push-permission");
  ASSERT_TRUE(alert->first->system().chooseAlertAction(alert->second, "Don't Allow"));
  EXPECT_TRUE(waitUntil([&] { return !hands_->find(ui::byId("pushPermission")); })) << "the prompt stayed";
  EXPECT_FALSE(app_->session().showNotificationsRequest.value());
}

TEST_F(ChatPagePresentationsTest, AReplysSourcesCapsuleOpensOneSourcesSheetWithItsPages) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Please cite your sources"));
  ASSERT_TRUE(tapOnScreen(ui::byType("SourceCountButton"))) << "the reply's sources take no tap: "
                                                            << whatTakes(ui::byType("SourceCountButton"));
  ASSERT_TRUE(waitUntil([&] { return visible(ui::byText("A Practical Guide")) != nullptr; }))
      << "no sources sheet\n" << dumpAll();
  settle(1);
  std::size_t sheets = 0;
  for (ui::Window* window : app_->windows().windows()) {
    sheets += ui::WindowDriver(*window).findAll(ui::byText("A Practical Guide")).size();
  }
  EXPECT_EQ(sheets, 1u) << "one sheet for one tap\n" << dumpAll();
  EXPECT_TRUE(visible(ui::byText("Field Notes"))) << "the reply's second page";
  draw("sources");
}

class ReportIssueOverTheChatTest : public ChatPagePresentationsTest {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_show_report_issue_in_chat"] = true;
  }
};

// The desktop's keyboard is a hardware one: focusing the sheet's text asks
// the toolbar's host for its size under the presented sheet, and the row of
// the composer's buttons, placed again without being asked, used to lay out
// as for that ideal width, its add and model buttons pushed in from the left.
TEST_F(ReportIssueOverTheChatTest, TheComposersRowKeepsItsPlaceAfterTheSheetsTextHadTheKeyboard) {
  ASSERT_TRUE(signInWithGoogle());
  for (ui::Window* window : app_->windows().windows()) window->defaultKeyboardHeight = 0;
  ASSERT_TRUE(send("Hello there"));
  settle(1);
  auto frameOf = [&](const char* id) {
    ui::View* v = visible(ui::byId(id));
    return v ? ui::WindowDriver(*v->window()).frameInWindow(*v) : ui::Rect{};
  };
  const ui::Rect add = frameOf("addButton");
  const ui::Rect model = frameOf("modelButton");
  ASSERT_GT(add.width(), 0) << dumpAll();

  ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("More Actions Menu")))
      << whatTakes(ui::byAccessibilityLabel("More Actions Menu"));
  ui::SystemRecorder& system = app_->window().system();
  ASSERT_TRUE(waitUntil([&] { return system.menuOpen; }));
  ASSERT_TRUE(system.chooseMenuAction("Report Issue"));
  ASSERT_TRUE(tapWhenShown(ui::byId("reportIssue.text"))) << dumpAll();
  ASSERT_TRUE(hands_->type("The answer was cut short."));
  ASSERT_TRUE(tapWhenShown(ui::byId("reportIssue.submit")));
  ASSERT_TRUE(waitUntil([&] { return !visible(ui::byId("reportIssue.submit")); })) << "the sheet closes once sent";
  settle(1);
  EXPECT_EQ(frameOf("addButton"), add) << dumpAll();
  EXPECT_EQ(frameOf("modelButton"), model);
}

TEST_F(ChatPagePresentationsTest, TheMainScreensRequestsShowTheSidebarSheetAndTheImageGallery) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Hello there")) << "a conversation, so that the sidebar lists a row";
  auto main = app_->mainScreen().mainViewModel();
  ASSERT_TRUE(main);
  // The sidebar's column lies beside the window: only the sheet shows its
  // settings button and its list with the conversation's row.
  ASSERT_FALSE(visible(ui::byId("sidebar-settings")));
  main->sidebarsManager()->triggerSidebarShownInSheet.send(true);
  EXPECT_TRUE(waitUntil([&] {
    ui::View* list = visible(ui::byId("sidebar-list"));
    return visible(ui::byId("sidebar-settings")) && list &&
           ui::WindowDriver(*list->window()).findVisible(ui::byText("Hello there"), list);
  })) << "no sidebar with the history in a sheet\n" << dumpAll();
  draw("sidebar-sheet");
  main->sidebarsManager()->triggerSidebarShownInSheet.send(false);
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("sidebar-settings")) == nullptr; })) << "the sheet stayed";

  main->generatedContentManager()->imageGenerations.send({{.id = "g1", .url = "https://assets.example/g1.png"}});
  main->generatedContentManager()->showImageGallery.send(true);
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("gallery-tile-0")) != nullptr; }))
      << "the gallery with its picture\n" << dumpAll();
  draw("image-gallery");
  main->generatedContentManager()->showImageGallery.send(false);
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("gallery-title-bar")) == nullptr; })) << "the chat came back";
}

// The image tab's intro, once the app has been opened often enough with its
// gate on: it comes after the sign-in screen's notification prompt was
// answered; "Try it out" closes it for good and shows the Lumora page, and
// the intro is stored as seen.
class ImageTabIntroTest : public ChatPagePresentationsTest {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_show_try_it_now_image_tab_to_altavo"] = true;
  }
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults& defaults) override {
    ChatPagePresentationsTest::prepareApp(options, defaults);
    defaults.set("appOpenCount", std::int64_t{4});
  }
};

TEST_F(ImageTabIntroTest, AfterEnoughOpeningsTheIntroShowsAndTryItOutOpensTheLumoraPage) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(waitUntil([&] { return visible(ui::byId("imageTabIntro.continue")) != nullptr; }))
      << "no intro\n" << dumpAll();
  EXPECT_TRUE(visible(ui::byText("Lumora Anything")));
  draw("image-tab-intro");
  EXPECT_FALSE(defaults_->boolValue("hasSeenAltavoImageTabPopup"));
  ASSERT_TRUE(tapWhenShown(ui::byId("imageTabIntro.continue")));
  auto main = app_->mainScreen().mainViewModel();
  EXPECT_TRUE(waitUntil([&] {
    return main->sidebarsManager()->isSidebarShown.value() == appui::SidebarLayout::lumora;
  })) << "the Lumora page did not show";
  EXPECT_TRUE(waitUntil([&] { return visible(ui::byId("imageTabIntro.continue")) == nullptr; }))
      << "the intro stayed\n" << dumpAll();
  EXPECT_TRUE(defaults_->boolValue("hasSeenAltavoImageTabPopup"));
}

}  // namespace
}  // namespace zorb::root
