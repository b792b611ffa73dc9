// Draws every state of the sidebar column to PNG files under the build
// folder (renders/sidebar), light and dark, on a phone and a tablet, and
// checks the frames the pictures rely on: row paddings, the selected row's
// highlight, the section order, the search header, the bottom bar and the
// companion strip's fade.
#include "app/shell/sidebar/sidebar_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/conversation_list.h"
#include "app/chat/store_fixture.h"
#include "app/shell/sidebar/fake_sidebar_backend.h"
#include "tests/app/shell/sidebar/recording_sidebar_host.h"
#include "app/shell/sidebar/sidebar_screens.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/view.h"

#ifndef ZORB_RENDER_DIR
// Used when the build passes no folder; being relative, it then lies under the working directory.
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::sidebar {
namespace {

struct Device {
  const char* name;
  ui::Size screen;
  ui::EdgeInsets safeArea;
  bool pad;
};

// Tests that need a phone take kDevices[0], so the phone has to stay first.
const Device kDevices[] = {
    {"phone", {390, 844}, {47, 0, 34, 0}, false},
    {"tablet", {1024, 1366}, {24, 0, 20, 0}, true},
};

// The name becomes part of the picture's file name, so two states with one name would overwrite
// each other. Ten states on two devices in two styles give 40 pictures.
const struct {
  SidebarScreenState state;
  const char* name;
} kStates[] = {
    {SidebarScreenState::loading, "loading"},         {SidebarScreenState::empty, "empty"},
    {SidebarScreenState::emptyError, "empty-error"},  {SidebarScreenState::emptyDisconnected, "empty-offline"},
    {SidebarScreenState::list, "list"},               {SidebarScreenState::search, "search"},
    {SidebarScreenState::searchActive, "search-bar"}, {SidebarScreenState::renameAlert, "rename"},
    {SidebarScreenState::deleteAlert, "delete"},      {SidebarScreenState::contextMenu, "context-menu"},
};

class SidebarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ZORB_RENDER_DIR) / "sidebar";
    std::filesystem::create_directories(dir_);
    auto made = ui::FreeTypeTextMeasurer::create();
    if (made) fonts_ = std::move(made.value());
    // Stays null when the fonts could not be created; the measurer handed to the app in show() is
    // the same pointer.
    options_.fonts = fonts_.get();
    options_.scale = 2;
  }
  // Replaces the app of an earlier call, so view pointers found before a second show() in the same
  // test must not be used after it. Time is run on before returning, so frames are read after the
  // layout has had a chance to settle.
  ui::TestApp& show(const Device& device, bool dark, ui::Node node) {
    ui::TraitCollection traits = device.pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    app_ = std::make_unique<ui::TestApp>(
        ui::TestAppOptions{.screen = device.screen, .safeArea = device.safeArea, .traits = traits, .measurer = fonts_.get()});
    app_->setRoot(std::move(node));
    app_->advance(2);
    return *app_;
  }
  // A failed assertion leaves only this helper; the calling test goes on with its next checks.
  void write(const std::string& name) {
    auto written = ui::ViewRenderer::writePng(app_->window(), dir_ / (name + ".png"), options_);
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
  // A missing view is reported with its ID and yields an empty rectangle, so the test continues
  // and later position checks may fail as a result of the same missing view.
  ui::Rect frame(const std::string& id) {
    ui::View* v = app_->find(ui::byId(id));
    EXPECT_NE(v, nullptr) << id;
    return v ? app_->frameInWindow(*v) : ui::Rect{};
  }
  bool has(const std::string& id) { return app_->find(ui::byId(id)) != nullptr; }

  std::filesystem::path dir_;
  // Declared before the app and so destroyed after it. The app and the render options hold plain
  // pointers to this measurer and do not own it.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
  std::unique_ptr<ui::TestApp> app_;
};

TEST_F(SidebarViewTest, EveryStateLightAndDarkOnPhoneAndTablet) {
  for (const Device& device : kDevices) {
    for (bool dark : {false, true}) {
      for (const auto& s : kStates) {
        SCOPED_TRACE(std::string(device.name) + " " + s.name);
        show(device, dark, sidebarScreen(s.state));
        write(std::string(device.name) + "-" + (dark ? "dark" : "light") + "-" + s.name);
        // The bottom bar sits above the home indicator, full width.
        const ui::Rect bottom = frame("sidebar-bottom");
        EXPECT_NEAR(bottom.origin.x, 0, 0.5);
        // On the phone the bar must end at 844 - 34 = 810 or higher, on the tablet at 1366 - 20 =
        // 1346, with half a point of tolerance.
        EXPECT_LE(bottom.origin.y + bottom.size.height, device.screen.height - device.safeArea.bottom + 0.5);
      }
    }
  }
}

// The column is one panel from the top edge to the bottom one: over a page
// of another colour (a dark companion chat behind a light sidebar, say),
// nothing of the page shows under the status bar or the home indicator.
TEST_F(SidebarViewTest, ThePanelReachesUnderTheStatusBarAndTheHomeIndicator) {
  const Device& phone = kDevices[0];
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    show(phone, dark, sidebarScreen(SidebarScreenState::list));
    // At scale 1 a pixel matches a point, so frames can be used as pixel positions directly. The
    // red is painted before the window is drawn and stands for the page behind: wherever the panel
    // leaves a gap, red remains.
    ui::CairoContext ctx(phone.screen.width, phone.screen.height, 1);
    ctx.fillRect({0, 0, phone.screen.width, phone.screen.height}, ui::Color(1, 0, 0));
    ui::ViewRenderer::draw(app_->window(), ctx);
    const ui::PixelBuffer pixels = ctx.pixels();
    const int x = static_cast<int>(frame("sidebar").midX());
    // The reference is the panel's own colour halfway down, not a fixed value, so the same check
    // serves light and dark. The rows compared with it are y 2, 45 and 842: the top edge, just
    // inside the status bar area and just above the bottom edge.
    const int middle = static_cast<int>(phone.screen.height / 2);
    for (int y : {2, static_cast<int>(phone.safeArea.top) - 2, static_cast<int>(phone.screen.height) - 2}) {
      SCOPED_TRACE("y " + std::to_string(y));
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(pixels.at(x, y)[channel], pixels.at(x, middle)[channel]);
      }
    }
  }
}

TEST_F(SidebarViewTest, RowsArePaddedAndOnlyTheSelectedOneIsHighlighted) {
  for (const Device& device : kDevices) {
    SCOPED_TRACE(device.name);
    show(device, false, sidebarScreen(SidebarScreenState::list));
    const ui::Rect selected = frame("row-conv-1");
    const ui::Rect other = frame("row-conv-3");
    // The sidebar as wide as its page of the main pager (70 % of the
    // screen's width), 8 outside the rows on both sides.
    EXPECT_NEAR(selected.origin.x, 8, 0.5);
    // That is 273 - 16 = 257 on the phone and 716.8 - 16 = 700.8 on the tablet.
    EXPECT_NEAR(selected.size.width, 0.7 * device.screen.width - 16, 0.5);
    EXPECT_NEAR(other.origin.x, 8, 0.5);
    EXPECT_GT(other.origin.y, selected.origin.y);
    // Sections: new conversation, tasks, companions, pinned, conversations.
    EXPECT_LT(frame("sidebar-New Conversation").origin.y, frame("sidebar-Tasks").origin.y);
    EXPECT_LT(frame("sidebar-Tasks").origin.y, frame("companion-strip").origin.y);
    EXPECT_LT(frame("companion-strip").origin.y, frame("pinned-header").origin.y);
    EXPECT_LT(frame("pinned-header").origin.y, frame("conversations-header").origin.y);
    EXPECT_LT(frame("conversations-header").origin.y, selected.origin.y);
    // The search field sits 8 + 12 in from the leading edge.
    EXPECT_NEAR(frame("sidebar-search-box").origin.x, 20, 0.5);
    // Dismiss and cancel take turns: without a search the field has the first, during one the
    // second.
    EXPECT_TRUE(has("sidebar-dismiss"));
    EXPECT_FALSE(has("sidebar-search-cancel"));
  }
}

TEST_F(SidebarViewTest, SearchShowsTheHeaderAndHidesTheSections) {
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::search));
  EXPECT_TRUE(has("sidebar-search-header"));
  EXPECT_FALSE(has("sidebar-New Conversation"));
  EXPECT_FALSE(has("pinned-header"));
  EXPECT_FALSE(has("conversations-header"));
  EXPECT_FALSE(has("sidebar-paging-footer"));
  EXPECT_TRUE(has("sidebar-search-cancel"));
  EXPECT_NEAR(frame("sidebar-search-header").origin.x, 20, 0.5);
}

TEST_F(SidebarViewTest, OnlyRowsNearTheVisibleAreaAreBuilt) {
  SidebarContent content = sampleSidebarContent(SidebarScreenState::list);
  std::vector<models::Conversation> many;
  for (int i = 0; i < 2000; ++i) {
    models::Conversation::Fields f;
    f.localID = f.conversationID = "many-" + std::to_string(i);
    f.title = "Conversation " + std::to_string(i);
    // Each conversation is a minute older than the one before, so the list is already in order
    // from newest to oldest.
    f.createTime = models::Date::fromUnixSeconds(1'799'940'600 - 60.0 * i);
    many.push_back(models::Conversation(f, {}, *f.createTime));
  }
  content.rows = conversationRows(std::move(many), std::nullopt, models::Date::fromUnixSeconds(1'799'940'600), 0);
  SidebarLook look = sampleSidebarLook(SidebarScreenState::list);
  // The view gets the visible height from here, and the range of rows to build depends on it.
  look.viewportHeight = 844;
  show(kDevices[0], false, SidebarView(content, look));
  EXPECT_TRUE(has("row-many-0"));
  EXPECT_FALSE(has("row-many-1999"));
  // rfind with position 0 matches only at the start of the identifier, so this counts the rows
  // made above and nothing else in the column.
  const auto built = app_->findAll([](const ui::View& v) { return v.accessibilityIdentifier().rfind("row-many-", 0) == 0; });
  EXPECT_LT(built.size(), 60u);
  // With rows 64 high, an offset of 64,000 puts row 1000 at the top, and 844 holds about 13 rows.
  // The range must therefore reach at least from row 987 to row 1013, a screenful on either side
  // of the top row, so that short scrolls meet rows already built.
  const RowRange later = visibleRowRange(2000, 64 * 1000, 844);
  EXPECT_LE(later.first, 1000u - 13u);
  EXPECT_GE(later.last, 1000u + 13u);
}

TEST_F(SidebarViewTest, AlertsAndTheContextMenuShowOverTheirRow) {
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::deleteAlert));
  EXPECT_TRUE(app_->find(ui::byText("Delete Conversation?")) != nullptr);
  const ui::Rect card = frame("sidebar-alert");
  // The middle is that of the 390 wide screen. Centred on the column, which is 273 wide, the card
  // would be at 136.5.
  EXPECT_NEAR(card.origin.x + card.size.width / 2, 195, 0.5);
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::renameAlert));
  EXPECT_TRUE(app_->find(ui::byText("Trip to Lisbon in spring")) != nullptr);
  EXPECT_TRUE(app_->find(ui::byText("Ok")) != nullptr);
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::contextMenu));
  const auto lifted = app_->findAll(ui::byId("row-conv-0"));
  ASSERT_EQ(lifted.size(), 2u);  // the row in the list and the lifted copy
  // The lifted copy is the last match because it is drawn over the list; the menu has to start
  // below the top of that copy, not of the row underneath.
  EXPECT_GT(frame("row-context-menu").origin.y, app_->frameInWindow(*lifted.back()).origin.y);
  EXPECT_TRUE(app_->find(ui::byText("Pin Conversation")) != nullptr);
}

TEST_F(SidebarViewTest, EmptyStatesByError) {
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::emptyError));
  EXPECT_TRUE(has("empty-error"));
  EXPECT_TRUE(app_->find(ui::byText("Retry")) != nullptr);
  show(kDevices[0], false, sidebarScreen(SidebarScreenState::empty));
  EXPECT_FALSE(has("empty-error"));
  EXPECT_TRUE(app_->find(ui::byText("Chat with Zorb")) != nullptr);
  EXPECT_TRUE(app_->find(ui::byText("There's nothing here yet.")) != nullptr);
}

TEST_F(SidebarViewTest, BottomBarNameAndDebugButton) {
  SidebarContent content = sampleSidebarContent(SidebarScreenState::list);
  SidebarLook look = sampleSidebarLook(SidebarScreenState::list);
  // Without a profile the bar falls back to "Guest", the same rule as bottomBarName.
  look.profile.reset();
  show(kDevices[0], false, SidebarView(content, look));
  EXPECT_TRUE(app_->find(ui::byText("Guest")) != nullptr);
  EXPECT_FALSE(has("sidebar-debug"));
  look.debugButton = true;
  // At accessibility text sizes the name gives up its place to the buttons, so its view is absent
  // and not merely shortened.
  look.accessibilityTextSize = true;
  show(kDevices[0], false, SidebarView(content, look));
  EXPECT_FALSE(has("sidebar-user-name"));
  EXPECT_LT(frame("sidebar-debug").origin.x, frame("sidebar-settings").origin.x);
}

TEST_F(SidebarViewTest, TheContentFadesInWhileTheSidebarSlidesOpen) {
  SidebarContent content = sampleSidebarContent(SidebarScreenState::list);
  SidebarLook look = sampleSidebarLook(SidebarScreenState::list);
  // A share of 0.1 is still at the bottom of the fade, where visibilityProgress gives 0, so the
  // content is there but not to be seen.
  look.sidebarShownPercent = 0.1;
  show(kDevices[0], false, SidebarView(content, look));
  // The view is expected in the tree even while invisible; the lookup result is dereferenced, so
  // leaving the view out would crash the test instead of failing it.
  EXPECT_FALSE(app_->isVisible(*app_->find(ui::byId("sidebar-New Conversation"))));
  look.sidebarShownPercent = 1;
  show(kDevices[0], false, SidebarView(content, look));
  EXPECT_TRUE(app_->isVisible(*app_->find(ui::byId("sidebar-New Conversation"))));
}

}  // namespace
}  // namespace zorb::sidebar

namespace zorb::sidebar {
namespace {

// The live column on a store without a session: taps and typing reach the
// controller, the view model and the host.
class SidebarRootTest : public ::testing::Test, protected chat::testing::StoreFixture {
 protected:
  // Each object is built from those before it. The app runs on the fixture's loop, so gestures,
  // the search delay and backend replies share one virtual clock.
  SidebarRootTest()
      : host(std::make_shared<RecordingSidebarHost>()),
        backend(std::make_shared<testing::FakeSidebarBackend>()),
        model(SidebarViewModel::create(store, backend)),
        controller(SidebarController::create(store, model, host)),
        app(ui::TestAppOptions{.loop = &loop}) {
    host->gates["ios_pinned_chats_enabled"] = true;
    // Without this the content would be faded out, as it is in a closed sidebar.
    host->shownPercent.send(1.0);  // the sidebar is open
    controller->start();
    std::vector<models::Conversation> list;
    for (const char* id : {"c1", "c2", "c3"}) {
      list.push_back(chat::testing::savedConversation(id, models::Date::fromUnixSeconds(1'799'000'000)));
    }
    store->list().replaceConversations(list);
    loop.advance(std::chrono::milliseconds(1100));
    // The current time is read through the fixture's clock at each call. The lambda holds the
    // fixture's this pointer, which is valid for as long as the app, itself a member of the
    // fixture.
    app.setRoot(SidebarRoot(controller, [this] { return models::Date::now(clock); }, 0));
    app.advance(0.1);
  }
  ui::View* find(const std::string& id) { return app.find(ui::byId(id)); }

  // The order of these members is the order of construction: the model needs the backend, the
  // controller needs the model and the host. Destruction runs the other way, so the app goes
  // first.
  std::shared_ptr<RecordingSidebarHost> host;
  std::shared_ptr<testing::FakeSidebarBackend> backend;
  std::shared_ptr<SidebarViewModel> model;
  std::shared_ptr<SidebarController> controller;
  ui::TestApp app;
};

TEST_F(SidebarRootTest, TapsReachTheControllerAndTheHost) {
  ASSERT_NE(find("row-c2"), nullptr);
  app.tap(*find("row-c2"));
  app.advance(0.6);
  // The calls are searched for, not compared by position, because the host may record others
  // around them.
  EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "open c2"), host->calls.end());
  EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "last c2"), host->calls.end());

  // Measured before the long press; afterwards two views carry this ID and a lookup could return
  // the lifted copy.
  const ui::Rect row = app.frameInWindow(*find("row-c3"));
  app.longPress(*find("row-c3"));
  app.advance(0.1);
  ASSERT_NE(find("menu-Delete Conversation"), nullptr);
  EXPECT_NE(find("menu-Pin Conversation"), nullptr);
  // The row lifts where it lies, its menu just below it.
  const auto copies = app.findAll(ui::byId("row-c3"));
  ASSERT_EQ(copies.size(), 2u);
  const ui::Rect lifted = app.frameInWindow(*copies.back());
  EXPECT_NEAR(lifted.midY(), row.midY(), 0.5);
  EXPECT_NEAR(lifted.midX(), row.midX(), 0.5);
  EXPECT_NEAR(app.frameInWindow(*find("row-context-menu")).minY(), lifted.maxY() + 10, 1.5);
  app.tap(*find("menu-Delete Conversation"));
  app.advance(0.1);
  // The system's alert, over the whole window, and no picture of one in
  // the column beside it.
  std::size_t open = 0;
  // Adds one for each alert that is still open and has this title, so both a missing alert and a
  // doubled one fail the check below.
  for (const auto& alert : app.window().system().alerts) open += !alert.dismissed && alert.title == "Delete Conversation?";
  EXPECT_EQ(open, 1u);
  EXPECT_EQ(app.find(ui::byText("Delete Conversation?")), nullptr) << "a second alert drawn in the column";
  EXPECT_EQ(find("sidebar-alert"), nullptr);
}

TEST_F(SidebarRootTest, TypingSearchesAndCancelEndsTheSearch) {
  backend->searches["c"] = testing::ScriptedSearch{std::chrono::milliseconds(10), false,
                                                   {chat::testing::savedConversation("c9", models::Date::fromUnixSeconds(1'799'000'000))}};
  ui::View* field = find("sidebar-search-field");
  ASSERT_NE(field, nullptr);
  app.tap(*field);
  app.type("c");
  // Covers the 500 ms settling time and the 10 ms reply; the short app step after it lets the
  // column draw the results.
  loop.advance(std::chrono::milliseconds(600));
  app.advance(0.1);
  EXPECT_EQ(model->searchText().value(), "c");
  ASSERT_NE(find("sidebar-search-header"), nullptr);
  EXPECT_NE(find("row-c9"), nullptr);
  ASSERT_NE(find("sidebar-search-cancel"), nullptr);
  // Cancelling empties the text, which drops the results without any delay, so a short step is
  // enough to see the search header gone and the dismiss button back.
  app.tap(*find("sidebar-search-cancel"));
  app.advance(0.1);
  EXPECT_EQ(model->searchText().value(), "");
  EXPECT_EQ(find("sidebar-search-header"), nullptr);
  EXPECT_NE(find("sidebar-dismiss"), nullptr);
}

TEST_F(SidebarRootTest, CompanionTilesTheirMenuTheEraseAlertAndTheHeader) {
  // These are set after the constructor has started the controller and built a root without
  // companions, which is why a new root is set below before anything is looked up.
  for (const char* gate : {"ios_avatars_sidebar_enabled", "ios_avatars_enabled", "ios_text_companions"}) host->gates[gate] = true;
  host->characters = true;
  host->avatarModel = true;
  host->characterList = {{"ani", "Ani", "ani", "Hey you", std::nullopt}};
  // The strip shows only companions that have a conversation, so without this pair ani would have
  // no tile.
  host->friends = {{"ani", "c9"}};
  host->sidebarShown.send(appui::SidebarLayout::companions);
  app.setRoot(SidebarRoot(controller, [this] { return models::Date::now(clock); }, 0));
  app.advance(0.1);
  ASSERT_NE(find("companion-ani"), nullptr);

  app.tap(*find("companion-ani"));
  app.advance(0.6);
  // Lets work that the tap left on the loop finish before the recorded calls are read.
  loop.runUntilIdle();
  EXPECT_NE(std::find(host->calls.begin(), host->calls.end(), "call ani sidebar"), host->calls.end());

  app.longPress(*find("companion-ani"));
  app.advance(0.1);
  ASSERT_NE(find("menu-Text Chat"), nullptr);
  ASSERT_NE(find("menu-Erase Conversation"), nullptr);
  app.tap(*find("menu-Erase Conversation"));
  app.advance(0.1);
  // The system's alert alone, none drawn in the column; its "Erase".
  EXPECT_EQ(app.find(ui::byText("Erase Conversation?")), nullptr);
  auto& alerts = app.window().system().alerts;
  auto erase = std::find_if(alerts.begin(), alerts.end(), [](const auto& a) { return a.title == "Erase Conversation?"; });
  ASSERT_NE(erase, alerts.end());
  // Fixes the number and order of the choices: "Erase" first, "Cancel" second.
  ASSERT_EQ(erase->actions.size(), 2u);
  EXPECT_EQ(erase->actions[1].title, "Cancel");
  // The alert is chosen by its index in the system's list, hence the iterator difference. The
  // iterator is not used after this call, since handling the choice may change the list; the check
  // below goes through it afresh.
  ASSERT_TRUE(app.window().system().chooseAlertAction(static_cast<std::size_t>(erase - alerts.begin()), "Erase"));
  app.advance(0.1);
  EXPECT_EQ(host->calls.back(), "erase ani");
  EXPECT_TRUE(std::none_of(alerts.begin(), alerts.end(),
                           [](const auto& a) { return a.title == "Erase Conversation?" && !a.dismissed; }));

  // The header folds the strip away and keeps that.
  ASSERT_NE(find("companions-header"), nullptr);
  app.tap(*find("companions-header"));
  app.advance(0.6);
  // Folding is handed to the host to store. The header has to remain when the strip goes, or there
  // would be nothing left to tap to unfold it.
  EXPECT_EQ(host->expandedStored, false);
  EXPECT_EQ(find("companion-strip"), nullptr);
  EXPECT_NE(find("companions-header"), nullptr);
}

}  // namespace
}  // namespace zorb::sidebar
