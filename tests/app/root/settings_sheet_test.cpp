// The settings sheet in the assembled app against the development backend,
// opened from the sidebar as a person opens it: on a tablet a card of the
// form size in the middle of the window over the dimmed main screen, which
// a tap beside it closes; turned to a phone's look while open, the sheet
// lies at the bottom edge as wide as the window, with nothing dimmed. Its
// terms row opens the terms page. A text size chosen on its Appearance page
// reaches the whole app, the transcript laid out again at it; at the
// largest size each page's rows grow to hold their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/chat/conversations_manager.h"
#include "platform/ui/render/pointer_router.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/views/label.h"
#include "tests/app/root/running_app_fixture.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::root {
namespace {

class SettingsSheetTest : public testing::RunningAppFixture {
 protected:
  ::testing::AssertionResult openSettings() {
    // The sidebar stays open under a sheet that closed.
    if (!shown(ui::byId("sidebar-settings")) && !tapWhenShown(ui::byAccessibilityLabel("Open sidebar"))) {
      return ::testing::AssertionFailure() << "no sidebar button";
    }
    if (!tapWhenShown(ui::byId("sidebar-settings"))) return ::testing::AssertionFailure() << "no Settings button";
    if (!waitUntil([&] { return shown(ui::byId("settings.section:General")) != nullptr; })) {
      return ::testing::AssertionFailure() << "the settings did not open\n" << hands_->dump();
    }
    settle(1);
    return ::testing::AssertionSuccess();
  }
  // The settings opened and Appearance's text-size slider dragged to its
  // largest step.
  ::testing::AssertionResult chooseTheLargestTextSize() {
    if (auto opened = openSettings(); !opened) return opened;
    if (!tapWhenShown(ui::byText("Appearance"))) return ::testing::AssertionFailure() << "no Appearance row";
    ui::View* slider = nullptr;
    if (!waitUntil([&] { return (slider = shown(ui::byId("appearance.textSize"))) != nullptr; })) {
      return ::testing::AssertionFailure() << "no text-size slider\n" << hands_->dump();
    }
    const ui::Rect track = hands_->frameInWindow(*slider);
    hands_->drag(ui::Point{track.midX(), track.midY()}, ui::Point{track.width(), 0}, 0.3);
    settle(1);
    return ::testing::AssertionSuccess();
  }
  // The sheet's own view: the settings' ancestor that lies in the window.
  ui::View* sheet() {
    ui::View* v = hands_->find(ui::byId("settings.section:General"));
    while (v && v->superview() && v->superview() != &app_->window()) v = v->superview();
    return v;
  }
  ui::View* dimming() { return hands_->find(ui::byId("sheet.dimming")); }
  // Chooses `action` of the open alert titled `title` in any window, once
  // it shows.
  bool chooseInAlert(const std::string& title, const std::string& action) {
    return waitUntil([&] {
      for (ui::Window* window : app_->windows().windows()) {
        auto& alerts = window->system().alerts;
        for (std::size_t i = 0; i < alerts.size(); ++i) {
          if (alerts[i].title == title && !alerts[i].dismissed) return window->system().chooseAlertAction(i, action);
        }
      }
      return false;
    });
  }
  std::vector<std::string> listedTitles() {
    std::vector<std::string> titles;
    for (const auto& c : *app_->conversations()->list().conversations().value()) titles.push_back(c.title);
    return titles;
  }
};

TEST_F(SettingsSheetTest, OnATabletTheSheetIsAFormSizedCardThatATapBesideCloses) {
  ASSERT_TRUE(signInWithGoogle());
  setLook(testing::tabletLook());
  ASSERT_TRUE(openSettings());
  ASSERT_NE(sheet(), nullptr);
  // The safe area is 1024 x 1322 from y 24.
  EXPECT_EQ(sheet()->frame(), (ui::Rect{222, 375, 580, 620}));
  EXPECT_EQ(sheet()->layer().maskedCorners, ui::Corner::all);
  ASSERT_NE(dimming(), nullptr);
  EXPECT_EQ(dimming()->frame(), app_->window().bounds());
  EXPECT_TRUE(app_->window().rootViewController()->view()->layer().drawingTransform.isIdentity())
      << "a card pushes nothing back";

  hands_->tap(ui::Point{100, 683});
  EXPECT_TRUE(waitUntil([&] { return !shown(ui::byId("settings.section:General")); })) << "the sheet stays";
  EXPECT_EQ(dimming(), nullptr);

  // Opened again and turned to a phone's look: at the bottom, full height.
  ASSERT_TRUE(openSettings());
  setLook(testing::phoneLook());
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->frame(), (ui::Rect{0, 47 + 10, 390, 844 - 47 - 10}));
  EXPECT_EQ(sheet()->layer().maskedCorners, ui::Corner::minXMinY | ui::Corner::maxXMinY);
  // Over the main screen, dimmed and pushed back behind it.
  ASSERT_NE(dimming(), nullptr);
  ui::View* page = app_->window().rootViewController()->view();
  EXPECT_LT(page->layer().drawingTransform.a, 1);
  EXPECT_EQ(page->frame(), app_->window().bounds()) << "its views keep their places";
}

// The settings' footer names the app's own version and build, as its
// bundle states them, when the run names none.
TEST_F(SettingsSheetTest, TheFooterNamesTheAppsOwnVersion) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(openSettings());
  ui::View* line = hands_->find(ui::byId("settings.version"));
  ASSERT_NE(line, nullptr) << "the version line";
  const auto* footer = dynamic_cast<const ui::Label*>(hands_->find(ui::byType("Label"), line));
  ASSERT_NE(footer, nullptr) << "the version line's text";
  EXPECT_EQ(footer->text(), std::string("VERSION ") + ZORB_PROJECT_VERSION + " (BUILD 1)");
}

// The Appearance page's text size reaches the whole app, not only its own
// panels: dragged to its largest step, every view of the window takes it,
// the top bar's page names stop at the medium size, and "Reset to Default"
// gives the system's size back.
TEST_F(SettingsSheetTest, TheTextSizeChosenInAppearanceReachesTheWholeApp) {
  ASSERT_TRUE(signInWithGoogle());
  auto pointSize = [&](const ui::ViewQuery& query) {
    const ui::View* v = hands_->find(query);
    const auto* label = v ? dynamic_cast<const ui::Label*>(v) : nullptr;
    return label ? label->font().pointSize() : 0.0;
  };
  const double tab = pointSize(ui::byText("Lumora"));
  ASSERT_GT(tab, 0) << hands_->dump();
  const auto size = [&] { return app_->window().traitCollection().preferredContentSizeCategory; };
  const ui::ContentSizeCategory system = size();

  ASSERT_TRUE(chooseTheLargestTextSize());
  EXPECT_EQ(size(), ui::ContentSizeCategory::extraExtraExtraLarge) << "the app's window keeps the system's size";
  EXPECT_EQ(pointSize(ui::byText("Lumora")), tab) << "the page names grow past the medium size";

  ASSERT_TRUE(tapWhenShown(ui::byText("RESET TO DEFAULT")));
  settle(1);
  EXPECT_EQ(size(), system);
}

// A text size chosen after the window turned from a tablet to a phone lays
// the transcript out again at the new size: each row's text fits its row
// and no row lies over another. The turn leaves the transcript in the
// middle of a long reply, so the rows after it go back to the transcript's
// pool with their tablet frames; measured again for the new size, they
// come back in at those frames unless the rows are placed after.
TEST_F(SettingsSheetTest, ATextSizeChosenAfterTheWindowTurnedLaysTheTranscriptOutAgain) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Tell a long story"));
  ASSERT_TRUE(send("What do the sources say?"));
  ASSERT_TRUE(send("And the other sources?"));
  // Both replies citing sources show at the transcript's end.
  auto cites = [](const ui::View& v) { return ui::shownText(v).starts_with("Two sources agree"); };
  ASSERT_TRUE(waitUntil([&] {
    const auto replies = hands_->findAll(cites);
    return replies.size() == 2 && hands_->isVisible(*replies.back());
  })) << hands_->dump();
  // Dragged a little back from its end, the transcript keeps its offset
  // through the turns instead of following its end.
  hands_->drag(ui::Point{195, 400}, ui::Point{0, 120}, 0.3, 0.2);
  settle(1);
  setLook(testing::tabletLook());
  settle(1);
  setLook(testing::phoneLook());
  settle(1);

  ASSERT_TRUE(chooseTheLargestTextSize());

  std::string faults;
  for (const ui::LayoutFinding& finding : ui::layoutAudit(app_->window())) {
    if (finding.path.find("MessageCell") != std::string::npos) faults += ui::describe(finding) + "\n";
  }
  EXPECT_EQ(faults, "") << "the transcript's rows at the new text size";
}

// At the largest text size a row whose text takes two lines grows to hold
// it: each page's rows, switches and buttons, show their texts whole, none
// over the row below it.
TEST_F(SettingsSheetTest, AtTheLargestTextSizeEachPagesRowsHoldTheirTexts) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(chooseTheLargestTextSize());
  for (const char* page : {"Haptics", "Kids Mode", "Data Controls"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Back"))) << hands_->dump();
    ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("settings.section:General")) != nullptr; })) << hands_->dump();
    for (int i = 0; i < 8 && !shown(ui::byText(page)); ++i) {
      hands_->drag(ui::Point{195, 700}, ui::Point{0, -300}, 0.3);
      settle(1);
    }
    ASSERT_TRUE(tapWhenShown(ui::byText(page))) << hands_->dump();
    settle(1);
    std::string faults;
    for (const ui::LayoutFinding& finding : ui::layoutAudit(app_->window())) {
      if (finding.kind == ui::LayoutFindingKind::textOverlap || finding.kind == ui::LayoutFindingKind::textCut) {
        faults += ui::describe(finding) + "\n";
      }
    }
    EXPECT_EQ(faults, "") << hands_->dump();
  }
}

// "Terms of Use" opens the web app's terms page in the system's browser.
TEST_F(SettingsSheetTest, TermsOfUseOpensTheTermsPage) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(openSettings());
  // Scrolled up as a person does until the row shows.
  for (int i = 0; i < 8 && !shown(ui::byText("Terms of Use")); ++i) {
    hands_->drag(ui::Point{195, 700}, ui::Point{0, -400}, 0.3);
    settle(1);
  }
  ASSERT_TRUE(tapWhenShown(ui::byText("Terms of Use"))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return !app_->window().system().openedURLs.empty(); })) << "nothing opened";
  EXPECT_EQ(app_->window().system().openedURLs.back(), "https://zorb.example/legal/terms-of-service");
}

class SettingsHistoryTest : public SettingsSheetTest {
 protected:
  devbackend::DevBackend::Options backendOptions() const override {
    return {.tokenInterval = std::chrono::milliseconds(0), .longConversationTurns = 2};
  }
};

// "Delete All Conversations" empties the sidebar's list at once, through
// the conversation store, and the server's history with it.
TEST_F(SettingsHistoryTest, DeletingAllConversationsEmptiesTheListedHistory) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(waitUntil([&] {
    auto titles = listedTitles();
    return std::find(titles.begin(), titles.end(), devbackend::kLongConversationTitle) != titles.end();
  })) << "the seeded conversation is not listed";
  ASSERT_TRUE(openSettings());
  ASSERT_TRUE(tapWhenShown(ui::byText("Data Controls"))) << hands_->dump();
  ASSERT_TRUE(tapWhenShown(ui::byId("settings.row:Delete All Conversations"))) << hands_->dump();
  ASSERT_TRUE(chooseInAlert("Confirm Conversations Deletion", "Delete"));
  ASSERT_TRUE(chooseInAlert("Deletion Complete", "Ok"));

  const auto listed = *app_->conversations()->list().conversations().value();
  ASSERT_EQ(listed.size(), 1u) << "the deleted history is still listed";
  EXPECT_FALSE(listed.front().conversationID.has_value()) << "one new empty conversation";
  const auto paths = backend_->receivedPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/SoftDeleteAllConversations"), paths.end())
      << "the server was not asked";
}

// The deletion's confirmation is modal: a tap on what shows under it (the
// page's Back) reaches nothing, and its Cancel, tapped where it is drawn,
// keeps the history.
TEST_F(SettingsHistoryTest, UnderTheDeletionAlertTapsReachNothingAndItsCancelKeepsTheHistory) {
  ASSERT_TRUE(signInWithGoogle());
  auto listsTheHistory = [&] {
    auto titles = listedTitles();
    return std::find(titles.begin(), titles.end(), devbackend::kLongConversationTitle) != titles.end();
  };
  ASSERT_TRUE(waitUntil(listsTheHistory)) << "the seeded conversation is not listed";
  ASSERT_TRUE(openSettings());
  ASSERT_TRUE(tapWhenShown(ui::byText("Data Controls"))) << hands_->dump();
  ASSERT_TRUE(tapOnScreen(ui::byId("settings.row:Delete All Conversations"))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return ui::PointerRouter::windowWithAlert(app_->windows()) != nullptr; }));
  EXPECT_EQ(app_->window().system().alerts.back().title, "Confirm Conversations Deletion");

  EXPECT_FALSE(tapOnScreen(ui::byAccessibilityLabel("Back"))) << "Back under the alert took the tap";
  settle(1);
  EXPECT_TRUE(shown(ui::byId("settings.row:Delete All Conversations"))) << "the page under the alert went back";
  EXPECT_TRUE(ui::PointerRouter::windowWithAlert(app_->windows())) << "a tap beside its buttons answered the alert";

  ASSERT_TRUE(tapAlertButton("Cancel"));
  EXPECT_TRUE(waitUntil([&] { return ui::PointerRouter::windowWithAlert(app_->windows()) == nullptr; }));
  settle(0.5);
  EXPECT_TRUE(listsTheHistory());
  const auto paths = backend_->receivedPaths();
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/SoftDeleteAllConversations"), paths.end());
  EXPECT_TRUE(tapOnScreen(ui::byAccessibilityLabel("Back"))) << "once answered, Back takes taps";
}

}  // namespace
}  // namespace zorb::root
