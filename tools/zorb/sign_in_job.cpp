#include "tools/zorb/sign_in_job.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <cstdio>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/zorb_model.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/foundation/json_document.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/zorb/sign_in_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;
using namespace session::screens;
using sign_in::PictureSink;
using sign_in::Run;

class QuietContext : public backend::BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<backend::EventDestination>&) override {}
  void logLine(std::string_view, LogLevel) override {}
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> dynamicConfig(const std::string&) override { return std::nullopt; }
  std::optional<bool> isNetworkConnected() override { return std::nullopt; }
  void sendRecoverableAuthStatus(backend::RecoverableAuthStatus) override {}
  void setIsReachable() override {}
  std::optional<std::string> currentSignInMethod() override { return std::nullopt; }
};

const char* stateName(const std::optional<session::ZorbState>& state) {
  if (!state) return "none";
  switch (state->kind) {
    case session::ZorbState::Kind::authed: return "authed";
    case session::ZorbState::Kind::authless: return "authless";
    case session::ZorbState::Kind::login: return "login";
  }
  return "none";
}


// Drives the onboarding screen in a window of `look` (the phone's when
// absent), showing each screen on the way to `sink`.
int runSignIn(const foundation::AppHome& home, const SignInJobOptions& options, const ScreenLook* look,
              PictureSink sink) {
  Run run(options, std::move(sink));
  if (int failed = run.run()) return failed;

  auto keychain = keychain::Keychain::open(home.root(), std::filesystem::path("Keychain") / "com.zorbapp");
  if (!keychain) return run.fail(keychain.error().describe());
  const int port = run.backend.port();
  auto context = std::make_shared<QuietContext>();
  session::ZorbModelConfig config;
  config.loop = &run.loop;
  config.makeBackend = [context, port]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    return std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(port)}, context);
  };
  config.keychain = *keychain;
  config.host = run.host;
  config.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  config.webAuthentication = run.web;
  config.googleSignIn = std::make_shared<googlesignin::FakeGoogleSignIn>();
  config.accountsHost = run.site.baseURL();
  auto made = session::ZorbModel::create(std::move(config));
  if (!made) return run.fail(made.error().describe());
  run.model = *made;

  run.context->model = run.model;
  run.context->notifications = std::make_shared<NotificationsManager>(run.center, nullptr);
  if (int failed = run.useDevelopmentFlags(home)) return failed;
  run.context->accountsHost = run.site.baseURL() + "/confirm";
  run.context->currentProfile = [&options] {
    models::UserProfile profile;
    profile.email = options.email;
    return std::optional<models::UserProfile>(profile);
  };

  ui::TestAppOptions window{.measurer = run.fonts.get(), .loop = &run.loop};
  if (look && run.fonts) {
    window = testAppOptions(*look, *run.fonts);
    window.loop = &run.loop;
  }
  run.app = std::make_unique<ui::TestApp>(window);
  auto onboarding = std::make_shared<OnboardingViewController>(run.context);
  run.app->setRoot(onboarding);
  run.host->root = onboarding;

  int status = 0;
  if (run.model->readAuthedCredentials()) {
    bool checked = false;
    run.model->loadStoredSession();
    auto waiting = run.model->storedSessionChecked();
    runtime::spawnDetached(run.loop, [](runtime::Task<void> t, bool* done) -> runtime::Task<void> {
      co_await std::move(t);
      *done = true;
    }(std::move(waiting), &checked));
    if (!run.pump([&] { return checked; })) return run.fail("the stored session was not checked");
    const auto credentials = run.model->credentials.value();
    if (credentials && credentials->authedCredentials()) {
      std::printf("sign-in: signed in with %s (stored)\n",
                  credentials->authedCredentials()->signInMethod.value_or("unknown").c_str());
    } else {
      status = run.fail("the stored session was not accepted");
    }
  } else {
    run.model->showLogin();
    run.app->advance(0.2);
    run.picture("start");
    run.app->advance(2);
    run.picture(options.trafficBanner ? "banner" : "tagline");
    if (options.skip) {
      if (!run.tap("onboarding.skip")) return run.fail("no Skip button");
      if (!run.pump([&] { return run.model->credentials.value().has_value(); })) {
        return run.fail("no anonymous account");
      }
      std::printf("sign-in: anonymous account %s\n",
                  run.model->credentials.value()->authlessCredentials()->anonUserID.c_str());
    } else if (options.email) {
      status = run.signInWithEmail(*options.email);
    } else {
      std::printf("sign-in: shown; choose --skip or --sign-in-email\n");
    }
  }
  std::printf("state: %s\n", stateName(run.model->zorbState.value()));
  std::fflush(stdout);
  run.app.reset();
  return status;
}

}  // namespace

int runSignInJob(const foundation::AppHome& home, const SignInJobOptions& options) {
  return runSignIn(home, options, nullptr, nullptr);
}

ScreenScene signInScene() {
  struct Flow {
    const char* address;
    std::vector<std::string> states;
    bool trafficBanner = false;
  };
  // The second flow shows the traffic banner where the first shows the tagline.
  static const std::vector<Flow> kFlows = {
      {"ann@example.com",
       {"sign-in-start", "sign-in-tagline", "sign-in-other-options", "sign-in-busy-provider", "sign-in-signed-in"}},
      {"ann+mfa@example.com", {"sign-in-banner", "sign-in-mfa-devices", "sign-in-mfa-code", "sign-in-mfa-success"},
       true},
      {"ann+unconfirmed@example.com", {"sign-in-unconfirmed-email"}},
      {"ann+deleted@example.com", {"sign-in-deleted-account"}},
  };
  std::vector<std::string> states;
  for (const Flow& flow : kFlows) states.insert(states.end(), flow.states.begin(), flow.states.end());
  return {"sign-in", states, [](runtime::MainLoop&, SceneRun run, SceneDone done) {
            if (run.backend) {
              return done(Error("usage", "the sign-in screens run a development backend and accounts site of "
                                         "their own; --backend cannot go with them"));
            }
            // Each flow starts signed out, in a home of its own.
            std::error_code ec;
            const auto base = std::filesystem::temp_directory_path(ec) / ("zorb-sign-in-" + std::to_string(::getpid()));
            for (std::size_t look = 0; look < run.looks.size(); ++look) {
              for (const Flow& flow : kFlows) {
                if (std::none_of(flow.states.begin(), flow.states.end(), run.wants)) continue;
                std::filesystem::remove_all(base, ec);
                auto home = foundation::AppHome::open(base);
                if (!home) return done(home.error());
                SignInJobOptions options;
                options.email = flow.address;
                options.trafficBanner = flow.trafficBanner;
                std::optional<Error> failed;
                const int status = runSignIn(*home, options, &run.looks[look],
                                             [&](const std::string& state, const ui::View& window) {
                                               if (failed || !run.wants(state)) return;
                                               if (auto drawn = run.draw(state, look, window); !drawn) {
                                                 failed = drawn.error();
                                               }
                                             });
                std::filesystem::remove_all(base, ec);
                if (failed) return done(*failed);
                if (status != 0) return done(Error("zorb", std::string("the sign-in of ") + flow.address + " failed"));
              }
            }
            done(Result<void>());
          }};
}

}  // namespace zorb::tools
