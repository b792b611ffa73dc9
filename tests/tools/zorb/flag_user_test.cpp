// The feature-flag client's user follows the person through the assembled
// app: named when the signed-in profile comes, taken from the cached
// profile at the next launch, forgotten at sign-out (and so at the launch
// after it). In this process, on a real home, against the development
// backend the run starts, signed in and out as a person does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/root/zorb_app.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/ui_thread.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {
namespace {

using namespace std::chrono_literals;

class FlagUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::UiThread::bindToCurrentThread();
    auto fonts = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(fonts);
    fonts_ = std::move(*fonts);
    // The app's log, read on a failure.
    log_ = std::fopen((scratch_.path() / "app.log").c_str(), "w");
    ASSERT_TRUE(log_);
  }
  void TearDown() override {
    if (log_) std::fclose(log_);
  }

  // One launch of the app on the test's home: `before` sees it just
  // launched, before the loop has run a turn (no call answered yet); then
  // `work` drives it and answers a failure's text, empty when it went well.
  using Work = std::function<runtime::Task<std::string>(AppRun&)>;
  std::string launchAndRun(const std::function<void(AppRun&)>& before, Work work) {
    auto home = foundation::AppHome::open(scratch_.path() / "home");
    if (!home) return home.error().describe();
    auto defaults = foundation::UserDefaults::open(home->documents() / "settings.json");
    if (!defaults) return defaults.error().describe();
    runtime::MainLoop loop;
    auto started = startAppRun(loop, *home, **defaults, {.fonts = fonts_.get(), .logFile = log_});
    if (!started) return started.error().describe();
    std::unique_ptr<AppRun> run = std::move(*started);
    std::string failure;
    loop.async([&] {
      run->launch();
      before(*run);
      runtime::spawnDetached(loop, [](AppRun& run, Work work, std::string& failure,
                                      runtime::MainLoop& loop) -> runtime::Task<void> {
        failure = co_await work(run);
        loop.stop();
      }(*run, std::move(work), failure, loop));
    });
    loop.run();
    run.reset();
    if (failure.empty()) return failure;
    std::fflush(log_);
    std::ifstream in(scratch_.path() / "app.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    return failure + "\nthe end of the app's log:\n" + log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  }

  static std::optional<featureflags::FeatureFlagUser> flagUser(AppRun& run) { return run.app->featureFlags().user(); }

  // Signs in with Google (a stored session as it is) and waits for the
  // profile to name its user to the flag client; answers that user's id.
  static runtime::Task<std::string> signInAndWaitForFlagUser(AppRun& run, std::string& userID) {
    if (auto signedIn = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", false); !signedIn) {
      co_return signedIn.error().describe();
    }
    auto named = [&] {
      chat::UserManager* users = run.app->userManager();
      const auto profile = users ? users->userProfile.value() : std::nullopt;
      const auto user = flagUser(run);
      if (!profile || !user || user->userID != profile->userID) return false;
      userID = profile->userID;
      return true;
    };
    if (!co_await run.waitUntil(named, 30s)) co_return "the flag client was never given the signed-in user";
    co_return "";
  }

  foundation::ScratchFolder scratch_{"zorb-flag-user"};
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  std::FILE* log_ = nullptr;
};

TEST_F(FlagUserTest, TheFlagClientFollowsTheSignedInUserAcrossLaunchesAndSignOut) {
  const std::string locale = foundation::FormatLocale::current().localeId;
  std::string signedInID;
  // A first launch knows nobody; the signed-in profile names its user.
  std::optional<featureflags::FeatureFlagUser> atFirstLaunch;
  ASSERT_EQ(launchAndRun([&](AppRun& run) { atFirstLaunch = flagUser(run); },
                         [&](AppRun& run) { return signInAndWaitForFlagUser(run, signedInID); }),
            "");
  EXPECT_FALSE(atFirstLaunch && atFirstLaunch->userID);
  ASSERT_FALSE(signedInID.empty());

  // The next launch starts the client with the cached profile's user, its
  // properties with it; signing out leaves a user with the locale only.
  std::optional<featureflags::FeatureFlagUser> atLaunch, afterSignOut;
  ASSERT_EQ(launchAndRun([&](AppRun& run) { atLaunch = flagUser(run); },
                         [&](AppRun& run) -> runtime::Task<std::string> {
                           std::string id;
                           if (auto failed = co_await signInAndWaitForFlagUser(run, id); !failed.empty()) co_return failed;
                           if (auto out = co_await signOutAsAPersonWould(run); !out) co_return out.error().describe();
                           afterSignOut = flagUser(run);
                           co_return "";
                         }),
            "");
  ASSERT_TRUE(atLaunch);
  EXPECT_EQ(atLaunch->userID, signedInID);
  EXPECT_EQ(atLaunch->locale, locale);
  EXPECT_EQ(atLaunch->custom.count("hasChatgpt"), 1u);
  ASSERT_TRUE(afterSignOut);
  EXPECT_EQ(afterSignOut->userID, std::nullopt);
  EXPECT_EQ(afterSignOut->locale, locale);
  EXPECT_TRUE(afterSignOut->custom.empty());

  // Signed out, no profile is cached: the launch after knows nobody again.
  std::optional<featureflags::FeatureFlagUser> afterwards;
  ASSERT_EQ(launchAndRun([&](AppRun& run) { afterwards = flagUser(run); },
                         [](AppRun&) -> runtime::Task<std::string> { co_return ""; }),
            "");
  EXPECT_FALSE(afterwards && afterwards->userID);
}

}  // namespace
}  // namespace zorb::tools
