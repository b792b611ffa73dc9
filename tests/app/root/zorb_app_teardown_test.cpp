// The assembled app torn down while its calls are in flight: a signed-in
// app whose profile request the development backend holds back is
// destroyed, and the request's answer (here: the end of the call as the
// backend stops) arrives afterwards on the loop that runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/chat/chat_view_model.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/chat/user/user_manager.h"
#include "app/shell/view_model.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/executor_link.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/ui_thread.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "tests/app/root/running_app_fixture.h"
#include "tools/zorb/app_run.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ZorbAppTeardownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("zorb-app-teardown-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::filesystem::path home_;
};

bool received(const devbackend::DevBackend& backend, const std::string& procedure) {
  const auto paths = backend.receivedPaths();
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return p.ends_with("/" + procedure); });
}

TEST_F(ZorbAppTeardownTest, AnAppDestroyedWhileItsProfileRequestIsHeldBackStaysGoneWhenTheRequestEnds) {
  auto appHome = foundation::AppHome::open(home_);
  ASSERT_TRUE(appHome) << appHome.error().describe();
  auto defaults = foundation::UserDefaults::open(appHome->documents() / "settings.json");
  ASSERT_TRUE(defaults);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts);
  runtime::MainLoop loop;
  ui::UiThread::bindToCurrentThread();
  auto started = tools::startAppRun(loop, *appHome, **defaults, {.fonts = fonts->get()});
  ASSERT_TRUE(started) << started.error().describe();
  std::unique_ptr<tools::AppRun> run = std::move(*started);
  devbackend::DevBackend& backend = *run->localBackend;

  // A stored signed-in session: the main screen asks for the profile at once.
  const auto issued =
      backend.accounts().signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2, "alice@example.com", "", ""});
  run->app->session().saveAuthedCredentials({.sessionCookie = issued.cookie, .signInMethod = "google"});
  backend.stallNextCalls("GetUser", 1);

  bool asked = false;
  loop.async([&] {
    runtime::spawnDetached(loop, [](tools::AppRun& run, devbackend::DevBackend& backend, bool& asked,
                                    runtime::MainLoop& loop) -> runtime::Task<void> {
      run.launch();
      asked = co_await run.waitUntil([&] { return received(backend, "GetUser"); }, 30s);
      loop.stop();
    }(*run, backend, asked, loop));
  });
  loop.run();
  ASSERT_TRUE(asked) << "the signed-in app asked for its profile";
  ASSERT_FALSE(run->app->userManager()->userProfile.value().has_value());

  // The app goes with its request in flight; then the call ends (the
  // backend stops, as a server that goes away) and the loop runs on until
  // the request's coroutine has finished and let go of the session model
  // it held.
  std::weak_ptr<session::ZorbModel> model = run->app->session().weak_from_this();
  ASSERT_FALSE(model.expired());
  run->hands.reset();
  run->app.reset();
  ASSERT_FALSE(model.expired()) << "the request in flight holds the session model";
  backend.stop();
  const auto limit = std::chrono::steady_clock::now() + 30s;
  auto poll = loop.scheduleTimer(10ms, true, [&] {
    if (model.expired() || std::chrono::steady_clock::now() > limit) loop.stop();
  });
  loop.run();
  EXPECT_TRUE(model.expired()) << "the request ended after the app";
  run.reset();
}

// An app signed in with Google, then torn down: its screens, view models
// and managers go with it (the Google sheet's recorded sign-in keeps no
// hold on them), its window model goes with it, and the next app in the
// process starts and runs its loop.
class SignedInTeardownTest : public testing::RunningAppFixture {};

TEST_F(SignedInTeardownTest, ASignedInAppLeavesNothingBehindAndTheNextOneStarts) {
  ASSERT_TRUE(signInWithGoogle());
  std::weak_ptr<chat::UserManager> users = app_->userManager()->weak_from_this();
  std::weak_ptr<chat::ChatViewModel> chat = app_->chat()->weak_from_this();
  std::weak_ptr<chat::CompositionManager> composer = app_->chat()->compositionManager();
  std::weak_ptr<shell::ViewModel> vm = app_->viewModel().weak_from_this();
  std::weak_ptr<ui::ViewController> root = app_->viewModel().rootViewController;
  ASSERT_FALSE(root.expired());
  TearDown();
  EXPECT_TRUE(users.expired()) << users.use_count() << " holds on the user manager";
  EXPECT_TRUE(chat.expired()) << chat.use_count() << " holds on the chat view model";
  EXPECT_TRUE(root.expired()) << root.use_count() << " holds on the root view controller";
  EXPECT_TRUE(composer.expired()) << composer.use_count() << " hold on the composer";
  EXPECT_TRUE(vm.expired()) << vm.use_count() << " hold on the app's window model";

  SetUp();
  // Its first screen: the sign-in screen, or the main screen where the
  // stored session still holds.
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("login.google")) || app_->chatScreen(); }, 60s)) << hands_->dump();
}

// An app torn down while its Google sheet waits for the user: the sign-in
// still waiting keeps no hold on the screens, which go with the app rather
// than with the loop's last tasks, after the settings they write to.
TEST_F(SignedInTeardownTest, AnAppTornDownWhileTheGoogleSheetWaitsLeavesNoScreenBehind) {
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return shown(ui::byId("login.google")) != nullptr;
      },
      60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("login.google")));
  ASSERT_TRUE(waitUntil([&] { return !google_->attempts().empty(); })) << "the Google sheet never opened";
  std::weak_ptr<ui::ViewController> root = app_->viewModel().rootViewController;
  ASSERT_FALSE(root.expired());
  TearDown();
  EXPECT_TRUE(root.expired()) << root.use_count() << " holds on the root view controller";
}

// An anonymous app torn down while the challenge its "Skip" asked for is
// held back: the call in flight keeps the session model until it ends, so
// its end (here: the backend stopping) reaches a model that is still there.
class AnonymousTeardownTest : public testing::RunningAppFixture {};

TEST_F(AnonymousTeardownTest, AnAppTornDownWhileItsSkipIsAnsweredKeepsTheSessionModelUntilTheCallEnds) {
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return shown(ui::byId("onboarding.skip")) != nullptr;
      },
      60s));
  backend_->stallNextCalls("CreateAnonUserChallenge", 1);
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
  ASSERT_TRUE(waitUntil([&] { return received(*backend_, "CreateAnonUserChallenge"); }));

  std::weak_ptr<session::ZorbModel> model = app_->session().weak_from_this();
  ASSERT_FALSE(model.expired());
  hands_.reset();
  app_.reset();
  ASSERT_FALSE(model.expired()) << "the call in flight holds the session model";
  backend_->stop();
  const auto limit = std::chrono::steady_clock::now() + 30s;
  auto poll = loop_.scheduleTimer(10ms, true, [&] {
    if (model.expired() || std::chrono::steady_clock::now() > limit) loop_.stop();
  });
  loop_.run();
  EXPECT_TRUE(model.expired()) << "the call ended after the app";
}

// An app torn down while a job of its shared background pool runs: the job
// ends before the parts it reaches (here the window model) go, and a job
// posted to the pool once the teardown has reached it is dropped unrun.
class PoolTeardownTest : public testing::RunningAppFixture {};

TEST_F(PoolTeardownTest, APoolJobRunningAtTeardownEndsBeforeThePartsItReachesGo) {
  std::weak_ptr<shell::ViewModel> vm = app_->viewModel().weak_from_this();
  runtime::Executor& pool = app_->background();
  const std::shared_ptr<runtime::ExecutorLink> link = pool.link();
  std::latch started(1), release(1);
  std::atomic<bool> ran{false}, partThere{false}, lateRan{false};
  pool.post([&] {
    started.count_down();
    release.wait();
    partThere = !vm.expired();
    ran = true;
  });
  started.wait();
  auto late = std::make_shared<int>(0);
  std::weak_ptr<int> lateHeld = late;
  // Once the pool refuses jobs the teardown has reached it: a late post
  // (as from a thread still calling in), then the running job is let go.
  std::thread releaser([&, late = std::move(late)]() mutable {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (link->post([] {}) && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    pool.post([&lateRan, late = std::move(late)] { lateRan = true; });
    release.count_down();
  });
  hands_.reset();
  app_.reset();
  releaser.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(partThere) << "the pool's job ran on after the parts it reaches had gone";
  EXPECT_FALSE(lateRan);
  EXPECT_TRUE(lateHeld.expired()) << "the late job was dropped and freed";
}

}  // namespace
}  // namespace zorb::root
