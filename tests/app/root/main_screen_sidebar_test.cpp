// The main screen's sidebar and its pager through the assembled app against
// the development backend, as a person uses them: the sidebar closed with
// its dismiss button leaves the whole chat to the fingers (the composer's
// leading part and the presets at the leading edge), and where the open
// sidebar draws nothing a touch reaches the page beside it; the pager comes
// to rest on a page, with every page as large as the window, after a drag
// that follows a search's Cancel and after a call, the settings' theme and
// text size and the sheet closing, and beside a sidebar opened while it
// glided it shows the page it glided to, and beside the open sidebar the page
// left of the one shown does not show; the sidebar opened right after a send
// lists the new conversation at once; the sidebar's search field keeps what
// is typed into it key by key and filters the rows by it, and gives up the
// keyboard as its search ends or the sidebar closes; an empty conversation
// opened from it stays listed when another is opened.
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/conversation/container/chat_view_controller.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "app/root/voice_mode.h"
#include "platform/ui/views/text_input.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using appui::HorizontalPagerDetentID;

class MainScreenSidebarTest : public testing::RunningAppFixture {
 protected:
  // A history to list and search.
  devbackend::DevBackend::Options backendOptions() const override {
    return {.tokenInterval = std::chrono::milliseconds(0), .seedConversations = 12};
  }
  shell::MainViewController& main() { return *app_->mainScreen().mainViewController(); }
  appui::MainHorizontalPagerViewController& pager() { return *main().horizontalPager(); }

  // The page the pager's offset rests on, or none between pages.
  std::optional<HorizontalPagerDetentID> restingPage() {
    auto& p = pager();
    if (!p.resolvedDetents) return std::nullopt;
    const double x = p.scrollView().contentOffset().x;
    for (const auto& d : p.resolvedDetents->resolvedDetents) {
      if (std::abs(d.contentOffset - x) < 0.01) return d.detent.id;
    }
    return std::nullopt;
  }
  bool pagerMoving() {
    auto& p = pager();
    const auto* animator = p.animator();
    return p.scrollView().isDragging() || p.scrollView().isDecelerating() || (animator && animator->springValue());
  }

  // The pager has come to rest on a page, and the pages lie where that
  // page puts them: the sidebar column as wide as its page, the chat, the
  // image page and the companions page each as large as the window, side
  // by side from the page shown.
  ::testing::AssertionResult restsOnAPage(const std::string& step) {
    waitUntil([&] { return !pagerMoving(); }, 10s);
    settle(0.5);
    auto& p = pager();
    std::ostringstream where;
    where << step << ": offset " << p.scrollView().contentOffset().x << " of pages at";
    if (p.resolvedDetents) {
      for (const auto& d : p.resolvedDetents->resolvedDetents) where << " " << d.contentOffset;
    }
    if (pagerMoving()) return ::testing::AssertionFailure() << where.str() << ", still moving";
    const auto page = restingPage();
    if (!page) return ::testing::AssertionFailure() << where.str();
    const ui::Rect window = app_->window().bounds();
    const double w = window.width();
    auto* chat = app_->chatScreen();
    if (!chat) return ::testing::AssertionFailure() << step << ": no chat screen";
    // The main page shown: the pager's, or beside the open sidebar the chat
    // or the page the sidebar was opened from (to come back to once it
    // closes).
    double slide = 0;  // the content's slide beside the open sidebar
    HorizontalPagerDetentID mainPage = *page;
    if (*page == HorizontalPagerDetentID::leftSidebar) {
      slide = 0.75 * p.resolvedDetents->resolvedDetents.front().resolvedWidth;
      mainPage = main().mainViewModel()->sidebarsManager()->overrideMainDetentID.value_or(HorizontalPagerDetentID::mainChat);
    }
    double shift = 0;  // the chat's page, in pages from the one shown
    if (mainPage == HorizontalPagerDetentID::lumora) shift = -1;
    if (mainPage == HorizontalPagerDetentID::companions) shift = -2;
    struct Page {
      const char* name;
      ui::View* view;
      double at;
    };
    const Page pages[] = {{"chat", chat->conversationViewController()->view(), shift},
                          {"image", chat->lumoraFeedViewController()->view(), shift + 1},
                          {"companions", chat->companionsViewController()->view(), shift + 2}};
    for (const Page& one : pages) {
      const ui::Rect f = hands_->frameInWindow(*one.view);
      const ui::Rect wanted{slide + one.at * w, 0, w, window.height()};
      if (std::abs(f.minX() - wanted.minX()) > 0.5 || std::abs(f.minY() - wanted.minY()) > 0.5 ||
          std::abs(f.width() - wanted.width()) > 0.5 || std::abs(f.height() - wanted.height()) > 0.5) {
        return ::testing::AssertionFailure()
               << where.str() << ": the " << one.name << " page lies at " << f.minX() << "," << f.minY() << " "
               << f.width() << "x" << f.height() << ", not " << wanted.minX() << ",0 " << w << "x" << window.height();
      }
    }
    // The chat keeps clear of the window's unsafe edges where it rests, not
    // where a slide put it for a moment: its composer lies in the window.
    const ui::EdgeInsets safe = chat->view()->safeAreaInsets();
    const ui::EdgeInsets unsafe = app_->window().windowSafeAreaInsets();
    if (safe != unsafe) {
      return ::testing::AssertionFailure() << where.str() << ": the chat's safe area is " << safe.top << "," << safe.left
                                           << "," << safe.bottom << "," << safe.right << ", the window's " << unsafe.top
                                           << "," << unsafe.left << "," << unsafe.bottom << "," << unsafe.right;
    }
    if (*page == HorizontalPagerDetentID::mainChat) {
      ui::View* field = hands_->find(ui::byId("textField"));
      const ui::Rect f = field ? hands_->frameInWindow(*field) : ui::Rect{};
      if (!field || f.minX() < 0 || f.maxX() > w) {
        return ::testing::AssertionFailure() << where.str() << ": the composer lies at " << f.minX() << " to " << f.maxX();
      }
    }
    return ::testing::AssertionSuccess();
  }

  bool sidebarOpen() {
    return !pagerMoving() && restingPage() == HorizontalPagerDetentID::leftSidebar &&
           main().mainViewModel()->sidebarsManager()->sidebarShownPercent.value() == 1;
  }
  // At rest on a main page (the one the sidebar was opened from).
  bool sidebarClosed() {
    const auto page = restingPage();
    return !pagerMoving() && page && *page != HorizontalPagerDetentID::leftSidebar &&
           main().mainViewModel()->sidebarsManager()->sidebarShownPercent.value() == 0;
  }
  ::testing::AssertionResult openSidebar() {
    if (!tapOnScreen(ui::byAccessibilityLabel("Open sidebar"))) {
      return ::testing::AssertionFailure() << "the sidebar button; " << whatTakes(ui::byAccessibilityLabel("Open sidebar"));
    }
    if (!waitUntil([&] { return sidebarOpen(); })) return ::testing::AssertionFailure() << "the sidebar did not open";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult closeSidebar() {
    if (!tapOnScreen(ui::byId("sidebar-dismiss"))) {
      return ::testing::AssertionFailure() << "the sidebar's dismiss button; " << whatTakes(ui::byId("sidebar-dismiss"));
    }
    if (!waitUntil([&] { return sidebarClosed(); })) return ::testing::AssertionFailure() << "the sidebar did not close";
    return ::testing::AssertionSuccess();
  }

  // The composer's text, as its text view holds it.
  std::string composerText() {
    ui::View* field = hands_->find(ui::byId("textField"));
    ui::View* text = field ? hands_->find([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v); }, field)
                           : nullptr;
    auto* input = dynamic_cast<ui::TextInput*>(text);
    return input ? input->text() : "";
  }
  // The server id of the conversation on screen.
  std::string openConversationID() {
    return app_->conversations()->list().selectedConversation().conversationID.value_or("");
  }
  // Whether the sidebar's column holds the row of conversation `id`.
  bool listsRow(const std::string& id) { return hands_->find(ui::byId("row-" + id)) != nullptr; }
};

// The sidebar opened right after a conversation was started lists it at
// once, by its button or dragged out from the chat's leading side, and a tap
// on an older one opens that: the store's list reaches the column through a
// one-second throttle, and the column opened within that second showed the
// list from before the send, without the new row and, after sign-in, as the
// empty state where the finger went for a row.
TEST_F(MainScreenSidebarTest, TheSidebarOpenedRightAfterASendListsTheNewConversationAndOpensAnOlderOne) {
  static const struct {
    const char* way;
    bool drag;
  } cases[] = {{"its button", false}, {"a drag", true}};
  ASSERT_TRUE(signInWithGoogle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_TRUE(send("hello there"));
    const std::string first = openConversationID();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("New conversation")))
        << whatTakes(ui::byAccessibilityLabel("New conversation"));
    // Sent, and the sidebar opened as soon as the server named the new
    // conversation, before its reply has ended.
    ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
    ASSERT_TRUE(hands_->type("Show me a table"));
    ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send")));
    ASSERT_TRUE(waitUntil([&] { return !openConversationID().empty(); }));
    const std::string second = openConversationID();
    ASSERT_NE(second, first);

    if (c.drag) {
      hands_->drag({40, 422}, {290, 0}, 0.3);
    } else {
      ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("Open sidebar")));
    }
    // Looked at as the sidebar starts to show, well within the throttle's
    // second after the send.
    ASSERT_TRUE(waitUntil([&] { return main().mainViewModel()->sidebarsManager()->sidebarShownPercent.value() > 0; }));
    EXPECT_TRUE(listsRow(second)) << "the new conversation " << second << " is not listed as the sidebar opens";
    ASSERT_TRUE(waitUntil([&] { return sidebarOpen(); })) << "the sidebar did not open";

    ASSERT_TRUE(tapOnScreen(ui::byId("row-" + first))) << whatTakes(ui::byId("row-" + first));
    EXPECT_TRUE(waitUntil([&] { return openConversationID() == first && sidebarClosed(); }))
        << "on screen: " << openConversationID() << ", not " << first;
    ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("New conversation")));
  }
}

// Closed with its dismiss button, the sidebar leaves the chat's leading
// part to the fingers: a tap on the composer's leading part focuses it and
// it takes what is typed; "Talk to Nolu" at the leading edge takes a
// touch, and the add button beside the composer opens its menu.
TEST_F(MainScreenSidebarTest, TheSidebarClosedWithItsDismissButtonLeavesTheComposerItsLeadingPart) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(openSidebar());
  ASSERT_TRUE(closeSidebar());
  ui::View* field = hands_->find(ui::byId("textField"));
  ASSERT_NE(field, nullptr);
  ui::Window* composerWindow = field->window();
  ASSERT_NE(composerWindow, nullptr);
  for (double x : {60.0, 150.0}) {
    SCOPED_TRACE(x);
    const ui::Rect f = ui::WindowDriver(*composerWindow).frameInWindow(*field);
    const ui::Point at{x, f.midY()};
    ui::Window* front = app_->windows().windowAt(at);
    ui::View* hit = front ? front->hitTest(at) : nullptr;
    EXPECT_TRUE(hit && hit->isDescendant(field)) << "a tap at x " << x << " reaches "
                                                 << (hit ? hit->className() : std::string("nothing"));
  }
  const ui::Rect f = ui::WindowDriver(*composerWindow).frameInWindow(*field);
  app_->windows().tap({60, f.midY()});
  settle(0.2);
  ui::View* responder = composerWindow->firstResponder();
  ASSERT_TRUE(responder && responder->isDescendant(field)) << "the composer is not focused";
  ASSERT_TRUE(ui::WindowDriver(*composerWindow).type("hello"));
  EXPECT_EQ(composerText(), "hello");
}

TEST_F(MainScreenSidebarTest, TheSidebarClosedWithItsDismissButtonLeavesTheLeadingControlsTheirTaps) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(openSidebar());
  ASSERT_TRUE(closeSidebar());
  // The preset's tap opens voice mode; its toggle closes it again.
  EXPECT_TRUE(tapOnScreen(ui::byId("preset:Talk to Nolu"))) << whatTakes(ui::byId("preset:Talk to Nolu"));
  auto& presentation = app_->mainScreen().mainViewModel()->presentation();
  ASSERT_TRUE(waitUntil([&] { return presentation.isVoicePresented().value(); })) << "the preset opened no voice mode";
  ASSERT_TRUE(tapOnScreen(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  ASSERT_TRUE(waitUntil([&] { return !presentation.isVoicePresented().value(); })) << "voice mode stayed open";
  ASSERT_TRUE(tapOnScreen(ui::byId("addButton"))) << whatTakes(ui::byId("addButton"));
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("menuRow:Files")) != nullptr; })) << "the add menu did not open";
}

// The open sidebar's container draws nothing of its own and its column is
// one panel from the top of the window to its foot: beside the column, at
// the top of the window and below it, a touch on the page beside the
// sidebar reaches that page; one on the panel over the page's leading part,
// under the status bar too, is the sidebar's, as it shows there; and once
// the sidebar closed again, all of them reach the chat.
TEST_F(MainScreenSidebarTest, TouchesWhereTheSidebarDrawsNothingReachThePageBesideIt) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ui::View& container = main().sidebarContainer();
  ui::View* page = app_->chatScreen()->conversationViewController()->view();
  auto reached = [&](ui::Point at) -> std::string {
    ui::Window* front = app_->windows().windowAt(at);
    ui::View* hit = front ? front->hitTest(at) : nullptr;
    std::string taker = hit ? hit->className() : "nothing";
    for (ui::View* v = hit ? hit->superview() : nullptr; v; v = v->superview()) taker += " < " + v->className();
    return taker;
  };
  ASSERT_TRUE(openSidebar());
  const ui::Rect column = hands_->frameInWindow(*main().sidebarViewController()->view()->subviews().front());
  const ui::Rect beside = hands_->frameInWindow(*page);
  ASSERT_LT(beside.minX(), column.maxX()) << "the page beside the sidebar slides under the column's trailing part";
  const double w = app_->window().bounds().width();
  const double h = app_->window().bounds().height();
  const ui::Point onPanel{(beside.minX() + column.maxX()) / 2, 2};
  const ui::Point points[] = {onPanel, {(column.maxX() + w) / 2, 2}, {(column.maxX() + w) / 2, h / 2}};
  for (const ui::Point at : points) {
    SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
    ui::Window* front = app_->windows().windowAt(at);
    ui::View* hit = front ? front->hitTest(at) : nullptr;
    if (at.x == onPanel.x) {
      EXPECT_TRUE(hit && hit->isDescendant(&container)) << "a touch on the panel goes under it: " << reached(at);
    } else {
      EXPECT_FALSE(hit && hit->isDescendant(&container)) << "the sidebar takes it: " << reached(at);
    }
  }
  ASSERT_TRUE(closeSidebar());
  for (const ui::Point at : points) {
    SCOPED_TRACE(::testing::Message() << "closed " << at.x << "," << at.y);
    ui::Window* front = app_->windows().windowAt(at);
    ui::View* hit = front ? front->hitTest(at) : nullptr;
    EXPECT_FALSE(hit && hit->isDescendant(&container)) << "the sidebar takes it: " << reached(at);
  }
}

// A row's context menu dims the whole window, as the system's does: the
// column under the lifted row and the page beside the open sidebar alike;
// once an item is chosen, the page is not dimmed by it.
TEST_F(MainScreenSidebarTest, ARowsContextMenuDimsThePageBesideTheSidebarToo) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("hello there"));
  const std::string id = openConversationID();
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(openSidebar());
  ui::View* row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = shown(ui::byId("row-" + id))) != nullptr; })) << "no row for " << id;
  hands_->longPress(*row);
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("menu-Rename Conversation")) != nullptr; }))
      << "the row's menu did not open\n" << hands_->dump();
  const ui::Rect column = hands_->frameInWindow(*main().sidebarViewController()->view()->subviews().front());
  const ui::Rect window = app_->window().bounds();
  ASSERT_LT(column.maxX(), window.maxX());
  ui::View* dimming = hands_->find(ui::byId("sidebar-menu-dimming"));
  ASSERT_NE(dimming, nullptr) << "nothing dims the page beside the sidebar";
  EXPECT_TRUE(hands_->isVisible(*dimming)) << "the page beside the sidebar is not dimmed under the menu";
  const ui::Rect dimmed = hands_->frameInWindow(*dimming);
  EXPECT_NEAR(dimmed.minX(), column.maxX(), 0.5);
  EXPECT_NEAR(dimmed.maxX(), window.maxX(), 0.5);
  EXPECT_NEAR(dimmed.minY(), window.minY(), 0.5);
  EXPECT_NEAR(dimmed.maxY(), window.maxY(), 0.5);

  ASSERT_TRUE(tapOnScreen(ui::byId("menu-Rename Conversation"))) << whatTakes(ui::byId("menu-Rename Conversation"));
  EXPECT_TRUE(waitUntil([&] { return !hands_->isVisible(*dimming); })) << "the page stays dimmed after the menu";
}

// Route one: a search in the sidebar cancelled, then a drag across the
// window from its trailing side to its leading side.
TEST_F(MainScreenSidebarTest, ADragAfterASearchsCancelComesToRestOnAPage) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(openSidebar());
  EXPECT_TRUE(restsOnAPage("open"));
  ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-field"))) << whatTakes(ui::byId("sidebar-search-field"));
  ASSERT_TRUE(hands_->type("t"));
  settle(0.5);
  EXPECT_TRUE(restsOnAPage("search typed"));
  ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-cancel"))) << whatTakes(ui::byId("sidebar-search-cancel"));
  EXPECT_TRUE(restsOnAPage("search cancelled"));
  hands_->drag({350, 422}, {-290, 0}, 0.3);
  EXPECT_TRUE(restsOnAPage("dragged"));
}

// The sidebar's search field gives up the keyboard when its search is
// cancelled and when the sidebar closes while it is focused, by "New
// Conversation" or dragged shut: left up for a field out of sight, the
// keyboard held the chat's toolbar (in voice mode its controls) up over
// the middle of the transcript, where the controls' region took the
// transcript's touches.
TEST_F(MainScreenSidebarTest, TheSidebarsSearchFieldGivesUpTheKeyboardWhenItsSearchEndsOrTheSidebarCloses) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ui::Window& window = app_->window();
  auto searchFocused = [&] {
    ui::View* field = hands_->find(ui::byId("sidebar-search-field"));
    ui::View* responder = window.firstResponder();
    return field && responder && responder->isDescendant(field);
  };
  static const struct {
    const char* name;
    bool closes;
  } cases[] = {{"Cancel", false}, {"New Conversation", true}, {"drag", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!sidebarOpen()) {
      ASSERT_TRUE(openSidebar());
    }
    ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-field"))) << whatTakes(ui::byId("sidebar-search-field"));
    ASSERT_TRUE(hands_->type("t"));
    ASSERT_TRUE(waitUntil([&] { return searchFocused() && window.isKeyboardVisible(); })) << "the search has no keyboard";
    if (std::string(c.name) == "Cancel") {
      ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-cancel"))) << whatTakes(ui::byId("sidebar-search-cancel"));
    } else if (std::string(c.name) == "New Conversation") {
      ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-New Conversation"))) << whatTakes(ui::byId("sidebar-New Conversation"));
    } else {
      hands_->drag({350, 300}, {-290, 0}, 0.3);
    }
    if (c.closes) {
      EXPECT_TRUE(waitUntil([&] { return sidebarClosed(); })) << "the sidebar did not close";
    }
    // A keyboard still up is for a field in sight (the composer that "New
    // Conversation" focuses).
    EXPECT_TRUE(waitUntil(
        [&] {
          ui::View* responder = window.firstResponder();
          return !searchFocused() && (!window.isKeyboardVisible() || (responder && hands_->isVisible(*responder)));
        },
        5s))
        << "the keyboard stays up for the search field";
  }
}

// An empty conversation the server lists (voice mode opened and closed
// before anyone spoke leaves one), opened from the sidebar, stays listed
// under its server id when another one is opened after it: with no voice
// conversation running there is nothing to drop, and dropping its id left
// the sidebar without a conversation the server lists until the next
// refresh.
TEST_F(MainScreenSidebarTest, AnEmptyConversationOpenedFromTheSidebarStaysListedWhenAnotherIsOpened) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  chat::ConversationsManager& store = *app_->conversations();
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return voice->status().isConnected().value() && !openConversationID().empty(); }, 30s))
      << "the voice session named no conversation";
  const std::string empty = openConversationID();
  ASSERT_TRUE(tapWhenShown(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  ASSERT_TRUE(waitUntil([&] { return !app_->mainScreen().mainViewModel()->presentation().isVoicePresented().value(); }));

  ASSERT_TRUE(openSidebar());
  ASSERT_TRUE(tapWhenShown(ui::byId("row-" + empty), 20s)) << "the server's empty conversation is not listed";
  ASSERT_TRUE(waitUntil([&] { return openConversationID() == empty && sidebarClosed(); }));
  ASSERT_TRUE(openSidebar());
  ui::View* other = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (ui::View* row : hands_->findAll([&](const ui::View& v) {
           return v.accessibilityIdentifier().starts_with("row-") && v.accessibilityIdentifier() != "row-" + empty;
         })) {
      if (hands_->isHittable(*row)) return (other = row) != nullptr;
    }
    return false;
  }, 20s)) << "no other conversation to open";
  const std::string otherID = other->accessibilityIdentifier().substr(4);
  hands_->tap(*other);
  ASSERT_TRUE(waitUntil([&] { return openConversationID() == otherID; }));
  EXPECT_TRUE(store.list().conversationWithServerID(empty)) << "the empty conversation " << empty << " lost its server id";
}

// Route two: a companion's call stopped, then the settings from the
// sidebar: the night theme and another text size, back, the sheet closed
// and the sidebar dismissed.
TEST_F(MainScreenSidebarTest, TheSettingsThemeAndTextSizeAfterACallLeaveThePagerOnAPage) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  EXPECT_TRUE(restsOnAPage("companions"));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-mirel"), 30s)) << "the grid's tile calls the companion";
  shell::MainViewModel& model = *main().mainViewModel();
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
        return model.presentation().isCharacterPresented().value() && voice && voice->status().isConnected().value();
      },
      60s))
      << "the call connects";
  EXPECT_TRUE(restsOnAPage("call"));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Stop"))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return !model.presentation().isCharacterPresented().value(); })) << "the call stays";
  EXPECT_TRUE(restsOnAPage("call stopped"));
  ASSERT_TRUE(openSidebar());
  EXPECT_TRUE(restsOnAPage("sidebar"));
  ASSERT_TRUE(tapWhenShown(ui::byId("sidebar-settings")));
  ASSERT_TRUE(tapWhenShown(ui::byText("Appearance"))) << hands_->dump();
  ASSERT_TRUE(tapWhenShown(ui::byId("appearance.theme:Night")));
  EXPECT_TRUE(restsOnAPage("night"));
  ui::View* slider = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (slider = shown(ui::byId("appearance.textSize"))) != nullptr; }));
  hands_->drag(*slider, {80, 0}, 0.3);
  EXPECT_TRUE(restsOnAPage("text size"));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Back"))) << hands_->dump();
  EXPECT_TRUE(restsOnAPage("back"));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Close"))) << hands_->dump();
  EXPECT_TRUE(waitUntil([&] { return !shown(ui::byId("settings.section:General")); }));
  EXPECT_TRUE(restsOnAPage("sheet closed"));
  ASSERT_TRUE(closeSidebar());
  EXPECT_TRUE(restsOnAPage("sidebar dismissed"));
}

// The sidebar button tapped while the pager still glides from the chat to
// the companions page: beside the open sidebar the companions page rests
// whole, not the glide's mix of the image page and the companions page, and
// the closed sidebar leaves the pager on it.
TEST_F(MainScreenSidebarTest, TheSidebarOpenedDuringAGlideShowsThePageItWasOpenedFromBesideIt) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  auto& sidebars = *main().mainViewModel()->sidebarsManager();
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(waitUntil([&] {
    const double r = sidebars.rightbarShownPercent.value();
    return r > 0.2 && r < 1.8;
  })) << "the pager glides towards the companions page";
  ASSERT_TRUE(pagerMoving());
  ASSERT_TRUE(openSidebar());
  EXPECT_TRUE(restsOnAPage("opened during the glide"));
  EXPECT_EQ(sidebars.rightbarShownPercent.value(), 2);
  ASSERT_TRUE(closeSidebar());
  EXPECT_TRUE(restsOnAPage("closed"));
  EXPECT_EQ(restingPage(), HorizontalPagerDetentID::companions);
}

// Opened from the image page or the companions page, the sidebar has the
// chat screen slide beside it, and the page left of the one shown (the
// transcript, the image feed) lies where the slide leaves room, above and
// below the sidebar's column: it does not show there, so none of its views
// shows without taking its touches.
TEST_F(MainScreenSidebarTest, BesideTheOpenSidebarThePageLeftOfTheOneShownDoesNotShow) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  conversation::ChatViewController* chat = app_->chatScreen();
  ASSERT_NE(chat, nullptr);
  const struct {
    const char* tab;
    HorizontalPagerDetentID page;
    ui::View* shown;
    ui::View* leftOfIt;
  } cases[] = {
      {"Lumora", HorizontalPagerDetentID::lumora, chat->lumoraFeedViewController()->view(),
       chat->conversationViewController()->view()},
      {"Companions", HorizontalPagerDetentID::companions, chat->companionsViewController()->view(),
       chat->lumoraFeedViewController()->view()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    ASSERT_TRUE(tapWhenShown(ui::byText(c.tab)));
    ASSERT_TRUE(restsOnAPage(c.tab));
    ASSERT_EQ(restingPage(), c.page);
    ASSERT_TRUE(openSidebar());
    ASSERT_TRUE(restsOnAPage("sidebar"));
    ASSERT_GT(hands_->frameInWindow(*c.leftOfIt).maxX(), 0) << "the page left of the one shown reaches into the window";
    EXPECT_TRUE(hands_->isVisible(*c.shown)) << "the page the sidebar was opened from shows beside it";
    EXPECT_FALSE(hands_->isVisible(*c.leftOfIt)) << "the page left of it shows beside the sidebar";
    ASSERT_TRUE(closeSidebar());
  }
}

// A swipe from the chat towards the image page, the window turned to a
// tablet's size while the pager glides there: it comes to rest on the image
// page of the tablet's layout, not at the offset the phone's layout gave it.
TEST_F(MainScreenSidebarTest, AResizeDuringAGlideEndsOnThePageOfTheNewLayout) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(restsOnAPage("launched"));
  app_->window().touchDown(1, {350, 422});
  for (int i = 1; i <= 10; ++i) {
    settle(1.0 / 60);
    app_->window().touchMove(1, {350.0 - 20 * i, 422});
  }
  app_->window().touchUp(1, {150, 422});
  settle(0.05);
  ASSERT_TRUE(pager().scrollView().isDecelerating()) << "the pager glides";
  const testing::Look tablet = testing::tabletLook();
  app_->setLook(tablet.size, tablet.safeArea, tablet.traits);
  EXPECT_TRUE(restsOnAPage("resized"));
  EXPECT_EQ(restingPage(), HorizontalPagerDetentID::lumora);
}

class SidebarSearchTest : public MainScreenSidebarTest {
 protected:
  // What the search field holds.
  std::string searchText() {
    ui::View* field = hands_->find(ui::byId("sidebar-search-field"));
    if (auto* input = dynamic_cast<ui::TextInput*>(field)) return input->text();
    ui::View* text = field ? hands_->find([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v); }, field)
                           : nullptr;
    auto* input = dynamic_cast<ui::TextInput*>(text);
    return input ? input->text() : "<no field>";
  }
  // The titles of the history rows the sidebar shows.
  std::vector<std::string> shownRows() {
    std::vector<std::string> titles;
    for (ui::View* row : hands_->findAll([](const ui::View& v) { return v.accessibilityIdentifier().starts_with("row-"); })) {
      if (!hands_->isVisible(*row)) continue;
      std::string title;
      for (ui::View* text : hands_->findAll(ui::byType("Label"), row)) {
        title = ui::shownText(*text);
        break;
      }
      titles.push_back(title);
    }
    return titles;
  }
};

// Typed key by key, with the clock moving between the keys, the search
// field keeps every letter and the rows are those the text finds.
TEST_F(SidebarSearchTest, TheSidebarsSearchFieldKeepsEveryKeyTyped) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("a table for two"));
  settle(1);
  for (double gap : {0.025, 0.25}) {
    SCOPED_TRACE(gap);
    ASSERT_TRUE(openSidebar());
    ASSERT_TRUE(waitUntil([&] { return shownRows().size() > 2; }, 30s)) << "the seeded history";
    ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-field"))) << whatTakes(ui::byId("sidebar-search-field"));
    for (char key : std::string("table")) {
      ASSERT_TRUE(hands_->type(std::string(1, key))) << "nothing takes the key " << key;
      settle(gap);
    }
    EXPECT_EQ(searchText(), "table");
    EXPECT_TRUE(waitUntil([&] { return shownRows() == std::vector<std::string>{"a table for two"}; }, 10s))
        << "the rows: " << ::testing::PrintToString(shownRows());
    ASSERT_TRUE(tapOnScreen(ui::byId("sidebar-search-cancel"))) << whatTakes(ui::byId("sidebar-search-cancel"));
    ASSERT_TRUE(closeSidebar());
  }
}

// A first prompt longer than a title, in a script of three-byte characters,
// lists its conversation under its first forty characters: the title cut at a
// byte count would end inside a character, which no reply or listing
// carrying it could be read with.
TEST_F(SidebarSearchTest, AConversationStartedInJapaneseIsListedUnderItsFirstCharacters) {
  ASSERT_TRUE(signInWithGoogle());
  const std::string line = "東京の天気と週末の予定を教えてください。";  // 20 characters
  ASSERT_TRUE(send(line + line + line));
  ASSERT_TRUE(openSidebar());
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const std::string& title : shownRows()) {
          if (title == line + line) return true;
        }
        return false;
      },
      30s))
      << "the rows: " << ::testing::PrintToString(shownRows());
}

}  // namespace
}  // namespace zorb::root
