/*
 * Drives the data controls page by taps and alert buttons against a test backend, then checks
 * three things: what the server holds, what the local settings hold, and which callbacks ran.
 * services() wires the callbacks to push into calls_, so one vector shows both the events and
 * their order relative to actions such as sign-out. Server answers arrive in real time while the
 * interface runs on simulated time, so results are awaited with waitFor() instead of being checked
 * at once.
 */
#include "app/shell/settings/data_controls_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "api/backend/backend_fixture.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

class DataControlsTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signIn(*backend_);
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
  }
  // Can be called again within a test: it makes a new manager on the same store_, so settings
  // persist there while the gates change.
  std::shared_ptr<const DataControlsServices> services(const std::string& gates) {
    const auto path = (folder_ / "flags.json").string();
    std::ofstream(path) << R"({"feature_gates": )" + gates + "}";
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flags_.start("key", std::nullopt, options, nullptr);
    chat::UserManagerDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    d.flags = &flags_;
    d.backend = [this] { return backend_; };
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager_ = chat::UserManager::create(std::move(d));
    auto s = std::make_shared<DataControlsServices>();
    s->loop = &loop_;
    s->userManager = manager_;
    s->flags = &flags_;
    // Looks up backend_ on each call. A test can therefore swap the backend under a page that is
    // already showing.
    s->backend = [this] { return backend_; };
    s->event = [this](const std::string& name, const foundation::Json& p) { calls_.push_back(name + p.dump()); };
    s->conversationsDeleted = [this] { calls_.push_back("conversationsDeleted"); };
    s->reloadConversations = [this]() -> runtime::Task<void> {
      calls_.push_back("reloadConversations");
      co_return;
    };
    // Only recorded. The backend stays signed in, so a test can look at the order of calls without
    // losing its session.
    s->signOut = [this] { calls_.push_back("signOut"); };
    return s;
  }
  // Each round moves the app by 0.05 s and sleeps 5 ms, so animations and server replies both
  // progress. The condition is checked after the advance, and false means it did not hold in 2000
  // rounds.
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {  // up to about ten seconds of real time
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Finds the oldest alert still open, so a test must close one alert before it looks for the
  // next. The pointer goes into the alerts vector and is good only until that vector changes.
  const ui::AlertRecord* alert(ui::TestApp& app) {
    for (const auto& a : app.window().system().alerts) {
      if (!a.dismissed) return &a;
    }
    return nullptr;
  }
  bool showing(ui::TestApp& app, const std::string& title) {
    const auto* a = alert(app);
    return a && a->title == title;
  }
  // Goes from the newest alert to the oldest and presses the first open one that has this action.
  // Testing i before the decrement keeps the unsigned index from wrapping, also when there are no
  // alerts.
  bool choose(ui::TestApp& app, const std::string& action) {
    auto& alerts = app.window().system().alerts;
    for (std::size_t i = alerts.size(); i-- > 0;) {
      if (!alerts[i].dismissed && app.window().system().chooseAlertAction(i, action)) return true;
    }
    return false;
  }
  // A failed ASSERT here leaves only this helper; the test goes on and fails at its next check.
  void flip(ui::TestApp& app, const std::string& label) {
    ui::View* row = app.find(ui::byId("settings.switch:" + label));
    ASSERT_NE(row, nullptr) << label;
    ASSERT_FALSE(row->subviews().empty());
    ASSERT_TRUE(app.tap(*row->subviews().front()));
  }
  // Asks the server itself, so the answer does not depend on what the page or the manager
  // believes.
  backend::UserSettings serverSettings() { return backend::testing::run(backend_->settings().getUserSettings()).value(); }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<chat::UserManager> manager_;
  std::vector<std::string> calls_;
};

TEST_F(DataControlsTest, OpeningWritesNothingAndOnlyChangedSwitchesAreSaved) {
  ui::TestApp app({.loop = &loop_});
  app.setRoot(DataControlsView(services("{}")));
  app.advance(2);
  // An absent write cannot be waited for, so this gives it a fixed chance to happen: 40 rounds of
  // 5 ms, about 0.2 s.
  for (int i = 0; i < 40; ++i) {  // the server read has time to land
    app.advance(0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(serverSettings(), backend::UserSettings{}) << "opening the page wrote to the server";
  EXPECT_EQ(app.find(ui::byId("settings.switch:Personalize with Memories")), nullptr) << "memory gate is off";
  EXPECT_EQ(app.find(ui::byId("settings.row:Export Data")), nullptr) << "export gate is off";

  flip(app, "Improve the Model");
  // The switch and the server field have opposite senses: turning "Improve the Model" off stores
  // excludeFromTraining as true.
  ASSERT_TRUE(waitFor(app, [&] { return serverSettings().excludeFromTraining == true; }));
  EXPECT_FALSE(manager_->get(chat::keys::enableImproveModel));
  EXPECT_TRUE(calls_.empty()) << "only the memory switch records an event";

  // The page read again shows what the server holds.
  ASSERT_TRUE(backend::testing::run(backend_->settings().setUserSettings(false, false, true)).ok());
  app.setRoot(DataControlsView(services(R"({"enable_memory_toggle": true})")));
  // This setting turning false shows that the server's answer has been applied, so the check of
  // the other switch below does not run too early.
  ASSERT_TRUE(waitFor(app, [&] { return !manager_->get(chat::keys::enableVanePersonalization); }));
  EXPECT_TRUE(manager_->get(chat::keys::enableImproveModel));
  app.advance(1);
  flip(app, "Personalize with Memories");
  ASSERT_TRUE(waitFor(app, [&] { return serverSettings().enableMemory == false; }));
  EXPECT_EQ(calls_, (std::vector<std::string>{R"(data_controls_memory_toggled{"value":false})"}));
}

TEST_F(DataControlsTest, DeleteAllShowsCompletionOnlyAfterTheServerDeleted) {
  // Two conversations, so that the empty list after the deletion means something.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(backend::testing::run(backend_->conversations().createConversation("", false)).ok());
  ui::TestApp app({.loop = &loop_});
  app.setRoot(DataControlsView(services("{}")));
  app.advance(1);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Delete All Conversations"))));
  app.advance(0.3);
  ASSERT_TRUE(showing(app, "Confirm Conversations Deletion"));
  ASSERT_TRUE(choose(app, "Delete"));
  ASSERT_TRUE(waitFor(app, [&] { return showing(app, "Deletion Complete"); }));
  // The page size of 20 is above the two created, so one empty answer covers both.
  EXPECT_TRUE(backend::testing::run(backend_->conversations().listConversations(20, std::nullopt, std::nullopt)).value().conversations.empty());
  EXPECT_EQ(calls_, (std::vector<std::string>{"delete_all_convos_confirmed{}", "conversationsDeleted"}));
  // Must be closed before the second half: showing() looks at the oldest open alert, and this one
  // would hide "Deletion Failed".
  ASSERT_TRUE(choose(app, "Ok"));
  app.advance(0.3);

  // Refused by the server: the error, a reload, and no completion.
  calls_.clear();
  // The page keeps its services, whose lambda now returns this backend, so the next request is
  // refused.
  backend_ = makeBackend();  // no credentials
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Delete All Conversations"))));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Delete"));
  ASSERT_TRUE(waitFor(app, [&] { return showing(app, "Deletion Failed"); }));
  // The reload may come after the alert, so the third call is awaited as well.
  ASSERT_TRUE(waitFor(app, [&] { return calls_.size() == 3; }));
  EXPECT_EQ(calls_[0], "delete_all_convos_confirmed{}");
  // Compares only the start of the entry, because the payload after the name carries details of
  // the error.
  EXPECT_EQ(calls_[1].rfind("delete_convos_error", 0), 0u);
  EXPECT_EQ(calls_[2], "reloadConversations");
}

TEST_F(DataControlsTest, AccountDeletionSignsOutOnlyFromItsOk) {
  // Replaces the backend that SetUp signed in. The services read backend_ later, so the page sees
  // this one.
  backend_ = makeBackend();
  signInWithGoogle(*backend_, "ada-token");  // an account, not an anonymous user
  ui::TestApp app({.loop = &loop_});
  // This gate brings up the Export Data row, which is missing when the gates are empty.
  app.setRoot(DataControlsView(services(R"({"eu_controls_enabled": true})")));
  app.advance(1);

  // Export has no server call: the page says so and records nothing.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Export Data"))));
  app.advance(0.3);
  ASSERT_TRUE(showing(app, "Export Data"));
  EXPECT_EQ(alert(app)->message, "Exporting your data is not available in the app.");
  ASSERT_TRUE(choose(app, "Ok"));
  app.advance(0.3);
  EXPECT_TRUE(calls_.empty());

  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Delete Account"))));
  app.advance(0.3);
  ASSERT_TRUE(choose(app, "Delete"));
  ASSERT_TRUE(waitFor(app, [&] { return showing(app, "Deletion Scheduled"); }));
  // The whole list is compared while the alert is still open, which proves that signOut has not
  // run yet.
  EXPECT_EQ(calls_, (std::vector<std::string>{"delete_account_confirmed{}"}));
  ASSERT_TRUE(choose(app, "Ok"));
  app.advance(0.3);
  EXPECT_EQ(calls_.back(), "signOut");
}

}  // namespace
}  // namespace zorb::shell::settings
