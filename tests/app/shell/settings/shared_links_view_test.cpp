/*
 * Checks the shared-links settings screen, first through its row and view-count helpers and then
 * as a live view in a test app with a backend fixture. The view gets its backend, navigation and
 * event callbacks from one services object, and the tests read back what those callbacks record in
 * the fixture. Tests share conversations first, then set the root view and wait for its rows,
 * stepping virtual time as they go.
 */
#include "app/shell/settings/shared_links_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "api/backend/backend_fixture.h"
#include "platform/runtime/clock.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

models::ShareLink link(const std::string& id, const std::string& conversation, std::int64_t views = 0) {
  return {.shareLinkID = id, .conversationID = conversation, .viewCount = views};
}

// Six links give four rows, in input order: s1, s3, s5 and s4. The link without an ID and the one
// without a conversation drop out, while c1, shared twice, keeps a row for each link.
TEST(SharedLinkRowsTest, RowsSkipIncompleteLinksAndFallBackToUntitled) {
  auto dated = link("s4", "c1", 7);
  dated.modifyTime = foundation::Date::fromUnixSeconds(86400);
  const std::vector<models::ShareLink> links = {link("s1", "c1"), link("", "c2"), link("s2", ""), link("s3", "c3"),
                                                  link("s5", "c4"), dated};
  // c3 has no entry and gets the fallback title, c4 has an empty one and keeps it. The helper
  // leaves the asterisks of c1 in place; the view tests below find that kind of title without
  // them.
  const std::map<std::string, std::string> titles = {{"c1", "**Trip**"}, {"c2", "Skipped"}, {"c4", ""}};
  auto rows = sharedLinkRows(links, titles);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].title, "**Trip**");
  EXPECT_EQ(rows[0].modifyTime.timeIntervalSince1970(), 0) << "no date reads as 1970";
  EXPECT_EQ(rows[1].title, "Untitled Conversation");
  EXPECT_EQ(rows[2].title, "") << "a title present but empty stays empty";
  EXPECT_EQ(rows[3].modifyTime.timeIntervalSince1970(), 86400);
  EXPECT_EQ(rows[3].viewCount, 7);

  static const struct {
    std::int64_t count;
    const char* text;
  } counts[] = {{0, "No views"}, {1, "1 view"}, {2, "2 views"}, {1234, "1234 views"}};
  for (const auto& c : counts) EXPECT_EQ(sharedLinkViewCount(c.count), c.text);
}

class SharedLinksTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signIn(*backend_);
    auto s = std::make_shared<SharedLinksServices>();
    s->loop = &loop_;
    // Reads backend_ when called, not when SetUp runs, so assigning backend_ later redirects the
    // view's next calls.
    s->backend = [this] { return backend_; };
    s->openConversation = [this](std::string id) -> runtime::Task<void> {
      opened_.push_back(id);
      co_return;
    };
    // Name and compact JSON are joined without a separator, so an event with an empty object is
    // recorded as the name followed by {}.
    s->event = [this](const std::string& name, const foundation::Json& properties) {
      events_.push_back(name + properties.dump());
    };
    services_ = s;
  }
  // Steps virtual time by 0.05 s per turn, at most 2000 turns or 100 virtual seconds. The check
  // comes after a step, so even a condition that already holds costs one. A timeout returns false
  // and fails nothing by itself; callers assert on the result.
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {  // up to about ten seconds of real time
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // A conversation with one answer, titled, shared `times` times.
  std::string sharedConversation(const std::string& title, int times = 1) {
    auto [conversation, answer] = conversationWithTurn(*backend_, "hello");
    // EXPECT and not ASSERT, since an ASSERT macro returns void and this function returns a
    // string.
    EXPECT_TRUE(backend::testing::run(backend_->conversations().updateConversation(conversation, title)).ok());
    // Each call shares the same answer again and must add a link of its own: the paging tests
    // count on 50 calls making 50 rows.
    for (int i = 0; i < times; ++i) EXPECT_TRUE(backend::testing::run(backend_->sharing().shareConversation(conversation, answer)).ok());
    return conversation;
  }
  // Drags the list up until its end is on screen.
  void scrollToEnd(ui::TestApp& app) {
    for (int i = 0; i < 20; ++i) {
      app.drag(ui::Point{100, 700}, ui::Point{0, -600}, 0.1);
      app.advance(0.6);
    }
  }
  // rfind with position 0 is a prefix test. The search stays inside row, and gives null if the row
  // holds no such button.
  ui::View* unshare(ui::TestApp& app, ui::View* row) {
    return app.find([](const ui::View& v) { return v.accessibilityIdentifier().rfind("shared.unshare:", 0) == 0; }, row);
  }
  std::vector<ui::View*> rows(ui::TestApp& app) {
    return app.findAll([](const ui::View& v) { return v.accessibilityIdentifier().rfind("shared.row:", 0) == 0; });
  }
  bool choose(ui::TestApp& app, const std::string& title) {
    auto& alerts = app.window().system().alerts;
    // Newest alert first. Testing i-- > 0 lets the unsigned index stop after 0 and skips the loop
    // when there are no alerts.
    for (std::size_t i = alerts.size(); i-- > 0;) {
      if (app.window().system().chooseAlertAction(i, title)) return true;
    }
    return false;
  }

  // clock_ must stand before loop_, which is built from it and destroyed before it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<const SharedLinksServices> services_;
  std::vector<std::string> opened_;
  std::vector<std::string> events_;
};

TEST_F(SharedLinksTest, NoLinksSaysSo) {
  ui::TestApp app({.loop = &loop_});
  app.setRoot(SharedLinksView(services_));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("You haven't shared any conversations yet.")) != nullptr; }));
  EXPECT_EQ(app.find(ui::byText("Share links can be viewed by anyone with the link.")), nullptr);
  EXPECT_EQ(app.find(ui::byId("shared.loadMore")), nullptr);
}

TEST_F(SharedLinksTest, LinksPageWithTitlesOpenAndUnshare) {
  // Shared first, the trip becomes the oldest of 51 links and falls just past the 50 of the first
  // page.
  const std::string trip = sharedConversation("**Trip plan**");
  sharedConversation("Recipes", 50);  // newest first: a full page of these, then the trip
  ui::TestApp app({.loop = &loop_});
  app.setRoot(SharedLinksView(services_));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("shared.loadMore")) != nullptr; }));
  EXPECT_NE(app.find(ui::byText("Share links can be viewed by anyone with the link.")), nullptr);
  EXPECT_NE(app.find(ui::byText("Recipes")), nullptr);
  EXPECT_EQ(app.find(ui::byText("Trip plan")), nullptr) << "the trip is on the second page";
  app.advance(1);

  scrollToEnd(app);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("shared.loadMore"))));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Trip plan")) != nullptr; }));
  EXPECT_EQ(app.find(ui::byId("shared.loadMore")), nullptr);
  scrollToEnd(app);
  EXPECT_EQ(rows(app).size(), 51u);

  // Revoking the trip's link removes its row and records the event.
  ui::View* tripRow = rows(app).back();
  ASSERT_TRUE(app.tap(*unshare(app, tripRow)));
  // choose() looks once and does not wait, so the alert needs this time to appear.
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Unshare"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Trip plan")) == nullptr; }));
  EXPECT_EQ(events_.back(), "share_link_management_unshared{}");

  // A tap on a row opens its conversation.
  ui::View* title = app.find(ui::byText("Recipes"), rows(app).back());
  ASSERT_NE(title, nullptr);
  app.tap(app.frameInWindow(*title).center());
  ASSERT_TRUE(waitFor(app, [&] { return !opened_.empty(); }));
  EXPECT_NE(opened_[0], trip);
  EXPECT_EQ(events_.back(), "share_link_management_opened{\"share_link_conversation_id\":\"" + opened_[0] + "\"}");
}

TEST_F(SharedLinksTest, FailuresKeepRowsAndTheNextAttemptClearsTheError) {
  sharedConversation("Trip plan");
  sharedConversation("Recipes", 50);
  ui::TestApp app({.loop = &loop_});
  app.setRoot(SharedLinksView(services_));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("shared.loadMore")) != nullptr; }));
  app.advance(1);
  // Holds the signed-in backend so that it outlives the swap and can be put back.
  auto signedIn = backend_;
  backend_ = makeBackend();  // no credentials: every call fails

  // A failed revoke: the row stays, the error shows, no event.
  ASSERT_TRUE(app.tap(*unshare(app, rows(app).front())));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Unshare"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("shared.error")) != nullptr; }));
  EXPECT_EQ(rows(app).size(), 50u);
  EXPECT_TRUE(events_.empty());

  // A failed next page keeps the rows and the token.
  scrollToEnd(app);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("shared.loadMore"))));
  // The error of the failed revoke may still be on screen and would satisfy the wait below, so the
  // new attempt first gets time to start.
  app.advance(0.5);
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("shared.error")) != nullptr; }));
  EXPECT_EQ(rows(app).size(), 50u);

  // Signed in again, "Load More" brings the last page and the error goes.
  scrollToEnd(app);
  // The same backend returns, and the list goes on with the token it kept: what arrives is link
  // 51, not the first page again.
  backend_ = signedIn;
  ASSERT_TRUE(app.tap(*app.find(ui::byId("shared.loadMore"))));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Trip plan")) != nullptr; }));
  EXPECT_EQ(app.find(ui::byId("shared.error")), nullptr);
}

TEST_F(SharedLinksTest, TheListDrawsInEveryLook) {
  sharedConversation("**Trip plan**");
  sharedConversation("A title long enough to wrap onto a second line of the row on a phone", 2);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  render.scale = 2;
  if (fonts) render.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  const struct {
    const char* suffix;
    bool dark;
    ui::Size size;
  } looks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
               {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};
  for (const auto& look : looks) {
    ui::TestAppOptions o;
    o.loop = &loop_;
    o.screen = look.size;
    o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    // Layout measures with the fonts that the renderer draws with, so text widths agree in the
    // picture.
    o.measurer = render.fonts;
    ui::TestApp app(o);
    app.setRoot(SharedLinksView(services_));
    ASSERT_TRUE(waitFor(app, [&] { return rows(app).size() == 3; }));
    app.advance(1);
    const std::string file = std::string("settings-shared-links-") + look.suffix + ".png";
    ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, render)) << file;
    // Each pill ends 16 points in from the trailing edge.
    for (ui::View* row : rows(app)) {
      // The expected edge is 374 on the 390-wide phone and 1008 on the 1024-wide tablet.
      EXPECT_NEAR(app.frameInWindow(*unshare(app, row)).maxX(), look.size.width - 16, 0.5) << file;
    }
  }
}

}  // namespace
}  // namespace zorb::shell::settings
