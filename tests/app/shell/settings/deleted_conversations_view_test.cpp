/*
 * Covers the recently deleted list: how titles are shown, and restoring or permanently deleting a
 * conversation through the page's menus. The view tests create and soft-delete conversations on a
 * test backend, open the page and wait for its rows, which they find by the "deleted.row:"
 * identifier prefix. The fixture counts reloads of the main list in reloads_, since a restore must
 * cause one while a failed restore or a permanent deletion must not.
 */
#include "app/shell/settings/deleted_conversations_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "api/backend/backend_fixture.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

// Asterisks are stripped from both ends and kept inside. "Trip *plan*" loses only its last one and
// shows as "Trip *plan", "a*b" is unchanged, and a title made only of asterisks becomes empty.
TEST(DeletedConversationTitleTest, OnlyTheOuterAsterisksGo) {
  static const struct {
    const char* title;
    const char* shown;
  } cases[] = {{"**Trip plan**", "Trip plan"}, {"Trip *plan*", "Trip *plan"}, {"a*b", "a*b"}, {"***", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(deletedConversationTitle(c.title), c.shown) << c.title;
}

class DeletedConversationsTest : public backend::testing::BackendFixture {
 protected:
  // Signs in first, so the conversations made by the tests and the page's own requests belong to
  // the same account.
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signIn(*backend_);
    auto s = std::make_shared<DeletedConversationsServices>();
    s->loop = &loop_;
    // Returns the current backend_ at each call, which lets a test replace it while the page is
    // open.
    s->backend = [this] { return backend_; };
    s->reloadConversations = [this]() -> runtime::Task<void> {
      ++reloads_;
      co_return;
    };
    services_ = s;
  }
  // Advances simulated time and sleeps real time in each round, because fades need the first and
  // server replies the second. Gives false when the condition has not held after 2000 rounds.
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {  // up to about ten seconds of real time
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // A conversation of this account, moved to the recently deleted.
  std::string deletedConversation() {
    auto id = backend::testing::run(backend_->conversations().createConversation("", false));
    // EXPECT, not ASSERT: googletest allows ASSERT only in functions that return void.
    EXPECT_TRUE(id.ok());
    EXPECT_TRUE(backend::testing::run(backend_->conversations().softDeleteConversation(id.value())).ok());
    return id.value();
  }
  // Tries the alerts from newest to oldest until one accepts the action. The row menu and the
  // confirmation that follows it are both answered this way, so each needs its own call.
  bool choose(ui::TestApp& app, const std::string& title) {
    auto& alerts = app.window().system().alerts;
    for (std::size_t i = alerts.size(); i-- > 0;) {
      if (app.window().system().chooseAlertAction(i, title)) return true;
    }
    return false;
  }
  // Gives the first row found, or null when the list is empty or still loading. Wait for a row
  // before dereferencing the result.
  ui::View* firstRow(ui::TestApp& app) {
    for (ui::View* v : app.findAll([](const ui::View& v) { return v.accessibilityIdentifier().rfind("deleted.row:", 0) == 0; })) {
      return v;
    }
    return nullptr;
  }

  // Declared before loop_, which keeps a reference to it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<const DeletedConversationsServices> services_;
  int reloads_ = 0;
};

TEST_F(DeletedConversationsTest, RestoreAndDeleteEmptyTheListAndAFailedRestoreSaysSo) {
  // Two conversations: one is restored, the other is left for the restore that fails.
  deletedConversation();
  deletedConversation();
  ui::TestApp app({.loop = &loop_});
  app.setRoot(DeletedConversationsView(services_));
  ASSERT_TRUE(waitFor(app, [&] { return app.findAll([](const ui::View& v) {
                                            return v.accessibilityIdentifier().rfind("deleted.row:", 0) == 0;
                                          }).size() == 2; }));
  EXPECT_NE(app.find(ui::byText("These conversations will be automatically deleted after 30 days.")), nullptr);
  app.advance(1);  // the page has faded in

  // Restore the first: it leaves the list and the main list reloads.
  ASSERT_TRUE(app.tap(*firstRow(app)));
  app.advance(0.3);
  // This picks the entry in the row's menu; "Restore" below answers the confirmation. Nothing is
  // sent to the server before the second choice.
  ASSERT_TRUE(choose(app, "Restore Conversation"));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Restore"));
  ASSERT_TRUE(waitFor(app, [&] { return reloads_ == 1; }));
  // The reload and the removal of the row are waited for separately, so the test does not depend
  // on which comes first.
  ASSERT_TRUE(waitFor(app, [&] {
    return app.findAll([](const ui::View& v) { return v.accessibilityIdentifier().rfind("deleted.row:", 0) == 0; }).size() == 1;
  }));

  // A restore the server refuses shows the alert and keeps the row.
  backend_ = makeBackend();  // no credentials
  // The open page gets the new backend through its services, so this restore goes out without a
  // session.
  ASSERT_TRUE(app.tap(*firstRow(app)));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Restore Conversation"));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Restore"));
  ASSERT_TRUE(waitFor(app, [&] {
    const auto& alerts = app.window().system().alerts;
    return !alerts.empty() && alerts.back().title == "Restore conversation";
  }));
  ASSERT_TRUE(choose(app, "Cancel"));
  EXPECT_EQ(reloads_, 1) << "no reload of the main list after a failure";
}

TEST_F(DeletedConversationsTest, ANewAccountHasNothingDeleted) {
  ui::TestApp app({.loop = &loop_});
  app.setRoot(DeletedConversationsView(services_));
  // Checked right after setRoot, before the app is advanced, because the loading sign goes away
  // once the server answers.
  EXPECT_NE(app.find(ui::byId("deleted.loading")), nullptr);
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("No recently deleted conversations.")) != nullptr; }));
  // The 30 day notice belongs to a list with rows and stays away when there are none.
  EXPECT_EQ(app.find(ui::byText("These conversations will be automatically deleted after 30 days.")), nullptr);
}

TEST_F(DeletedConversationsTest, DeletingForGoodRemovesTheRow) {
  deletedConversation();
  ui::TestApp app({.loop = &loop_});
  app.setRoot(DeletedConversationsView(services_));
  ASSERT_TRUE(waitFor(app, [&] { return firstRow(app) != nullptr; }));
  app.advance(1);
  ASSERT_TRUE(app.tap(*firstRow(app)));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Delete Conversation"));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Delete"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("No recently deleted conversations.")) != nullptr; }));
  // The conversation had already left the main list when it was soft-deleted, so deleting it for
  // good reloads nothing.
  EXPECT_EQ(reloads_, 0);
}

}  // namespace
}  // namespace zorb::shell::settings
