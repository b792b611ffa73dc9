// The sign-in job's run of the onboarding screen: the session's view of
// the program, and one run's loop, development backend, accounts site and
// window with the steps a user takes on the way (taps, the e-mail sign-in
// through the accounts site in the web sheet, and the second-factor,
// unconfirmed-address and deleted-account recoveries).
//
// Runs on the caller's thread (the program's UI thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/session_host.h"
#include "app/telemetry/log_level.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/app_home.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/usernotifications/user_notification_center.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/zorb/sign_in_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::session {
class ZorbModel;
}

namespace zorb::tools::sign_in {

// The session's view of the program: errors on standard error, gates and
// parameters from the development flag values, no push prompt.
class SignInHost : public session::SessionHost {
 public:
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: sign-in: %s\n", TerminalText(stderr).shown(line).c_str());
    }
  }
  void logEvent(const std::string&, const foundation::Json&) override {}
  bool checkGate(const std::string& name) override { return flags && flags->checkGate(name); }
  std::int64_t parameterInt(const std::string& store, const std::string& name, std::int64_t fallback) override {
    return flags ? flags->getParameterStore(store).getInt(name, fallback) : fallback;
  }
  runtime::Task<void> nextFeatureFlagUpdate() override {
    auto wait = runtime::awaitCompletion<bool>([this](runtime::Completion<bool> c) { waiters_.push_back(c); });
    (void)co_await wait;
  }
  std::shared_ptr<ui::ViewController> rootViewController() override { return root; }
  runtime::Task<bool> shouldRequestNotificationPermission(bool) override { co_return false; }

  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<featureflags::FeatureFlagClient> flags;

 private:
  std::vector<runtime::Completion<bool>> waiters_;
};

// Where the screens on the way are shown: the sign-in-* screen names.
using PictureSink = std::function<void(const std::string& state, const ui::View& window)>;

struct Run {
  Run(const SignInJobOptions& o, PictureSink sink) : options(o), sink(std::move(sink)) {}
  const SignInJobOptions& options;
  PictureSink sink;
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::ThreadPool pool{1, loop};
  usernotifications::UserNotificationCenter center{pool};
  devbackend::DevBackend backend{devbackend::DevBackend::Options{}};
  devbackend::DevWebServer site;
  std::shared_ptr<SignInHost> host = std::make_shared<SignInHost>();
  std::shared_ptr<authservices::FakeWebAuthenticationSessionFactory> web =
      std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  std::shared_ptr<session::screens::OnboardingContext> context =
      std::make_shared<session::screens::OnboardingContext>();
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<session::ZorbModel> model;

  int fail(const std::string& what) {
    TerminalText(stderr).print("zorb: sign-in: " + what + "\n");
    return 1;
  }
  // Serves the loop (and the backend's replies) until `done`; false after
  // thirty seconds of real time (a loaded machine answers slowly).
  bool pump(const std::function<bool()>& done) {
    const auto started = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) return false;
      app->runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app->layout();
    return true;
  }
  void picture(const std::string& name) {
    if (sink) sink("sign-in-" + name, app->window());
  }
  ui::View* find(const std::string& id) { return app->find(ui::byId(id)); }
  // Taps the view and lets `settle` seconds of the screen's time pass.
  bool tap(const std::string& id, double settle = 0.6) {
    ui::View* v = find(id);
    if (!v) return false;
    app->tap(*v);
    app->advance(settle);
    return true;
  }
  // The recovery screen in place of the onboarding screen.
  void showRecovery();
  // Completes the recovery the session asks for as a user would.
  int recover(const std::string& cookie);
  // Other options, Continue with Email, then the accounts site in the web
  // sheet, and the recovery the address asks for.
  int signInWithEmail(const std::string& address);
  // Starts the backend and its accounts site and loads the fonts.
  int run();
  // The development flag values, read by the flag client from a values file
  // in `home` (the announcement's picture comes from the web server): the
  // session's host reads its gates and parameters from the client, the
  // sign-in screens their configs.
  int useDevelopmentFlags(const foundation::AppHome& home);
};

}  // namespace zorb::tools::sign_in
