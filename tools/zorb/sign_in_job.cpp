#include "tools/zorb/sign_in_job.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/http/url_session.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/text_input.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/accounts_site.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/flag_values.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;
using namespace session::screens;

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

// The session's view of the program: errors on standard error, gates and
// parameters from the development flag values, no push prompt.
class SignInHost : public session::SessionHost {
 public:
  void log(std::string_view line, LogLevel level) override {
    if (level == LogLevel::error) std::fprintf(stderr, "zorb: sign-in: %s\n", TerminalText(stderr).shown(line).c_str());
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

Result<http::HttpResponse> browse(const std::string& url) {
  std::promise<Result<http::HttpResponse>> answer;
  auto transfer = http::UrlSession::shared().start({.url = url, .followRedirects = false},
                                                   [&](Result<http::HttpResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

std::string percentEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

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
  std::shared_ptr<OnboardingContext> context = std::make_shared<OnboardingContext>();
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
  void showRecovery() {
    auto recovery = std::make_shared<ui::HostingController>(RecoverableAuthStatusView(context));
    app->setRoot(recovery);
    host->root = recovery;
    app->advance(0.1);
  }

  int recover(const std::string& cookie) {
    showRecovery();
    const auto status = *model->recoverableAuthStatus.value();
    if (status == session::RecoverableAuthStatus::needMFA) {
      if (!pump([&] { return !app->findAll(ui::byId("mfa.icon.app.badge")).empty(); })) {
        return fail("the second-factor devices did not arrive");
      }
      picture("mfa-devices");
      app->tap(*app->findAll(ui::byId("mfa.icon.app.badge"))[0]);
      app->advance(0.6);
      // The code is typed once the verification has started, as a person
      // reading it off their phone would (a loaded machine answers slowly).
      if (!pump([&] {
            const auto session = backend.accounts().session(cookie);
            return session && session->verificationStarted;
          })) {
        return fail("the second-factor verification did not start");
      }
      auto* input = dynamic_cast<ui::TextInput*>(app->find(ui::byType("TextField"), find("mfa.code")));
      if (!input) return fail("no code field");
      input->replace({0, input->utf16().size()}, devbackend::kDevOneTimePassword);
      app->advance(0.1);
      picture("mfa-code");
      // No screen time passes until the answer: the success line shows for
      // half a second of it, and a slow answer must not land inside a step.
      tap("action.Verify", 0);
      if (!pump([&] { return find("mfa.success") != nullptr; })) return fail("the one-time password was not accepted");
      picture("mfa-success");
    } else if (status == session::RecoverableAuthStatus::unconfirmedEmail) {
      picture("unconfirmed-email");
      tap("action.Verify");
      const auto& opened = app->window().system().openedURLs;
      if (opened.empty()) return fail("Verify opened nothing");
      auto page = browse(opened.back() + "?sessionCookie=" + percentEncoded(cookie));
      if (!page || page->statusCode != 200) return fail("the accounts site did not confirm the address");
      context->sceneDidBecomeActive.send({});
      if (!pump([&] { return model->zorbState.value() == session::ZorbState::authed(); })) {
        return fail("the confirmed address was not accepted");
      }
    } else if (status == session::RecoverableAuthStatus::deletedUser) {
      picture("deleted-account");
      tap("action.Re-enable account");
      if (!pump([&] { return model->zorbState.value() == session::ZorbState::authed(); })) {
        return fail("the account was not re-enabled");
      }
    }
    app->advance(0.6);
    if (model->recoverableAuthStatus.value()) return fail("the recovery did not finish");
    return 0;
  }

  int signInWithEmail(const std::string& address) {
    tap("login.otherOptions");
    picture("other-options");
    tap("login.email");
    if (!pump([&] { return web->latest() != nullptr; })) return fail("the web sheet did not open");
    picture("busy-provider");
    auto page = browse(site.baseURL() + "/sign-in/email?address=" + percentEncoded(address));
    if (!page) return fail(page.error().describe());
    std::string location;
    for (const auto& [name, value] : page->headers) {
      if (name == "location") location = value;
    }
    if (page->statusCode != 302 || location.empty()) return fail("the accounts site refused: " + page->body);
    const std::string cookie = location.substr(location.find("sessionCookie=") + 14);
    web->latest()->redirect(location);
    if (!pump([&] {
          return model->recoverableAuthStatus.value().has_value() ||
                 model->zorbState.value() == session::ZorbState::authed();
        })) {
      return fail("the sign-in did not finish");
    }
    if (model->recoverableAuthStatus.value()) {
      if (int status = recover(cookie)) return status;
    }
    picture("signed-in");
    std::printf("sign-in: signed in with email\n");
    return 0;
  }

  int run() {
    if (!backend.start()) return fail("the development backend did not start");
    devbackend::serveAccountsSite(site, backend.accounts());
    if (!site.start()) return fail("the accounts site did not start");
    if (auto made = ui::FreeTypeTextMeasurer::create()) fonts = std::move(made.value());
    return 0;
  }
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
  // The development flag values, read by the flag client from a values file
  // in the home (the announcement's picture comes from the web server).
  devbackend::serveAnnouncementPictures(run.site);
  auto values = devbackend::developmentFlagValues(run.site.baseURL());
  devbackend::addCompanionFlagValues(values);
  devbackend::addToolbarFlagValues(values);
  if (!options.trafficBanner) values["dynamic_configs"]["traffic_banner_ios_config"]["banners"] = nlohmann::json::array();
  const auto flagsFile = home.root() / "development-flags.json";
  if (!(std::ofstream(flagsFile) << foundation::printedJson(values))) {
    return run.fail("the flag values could not be written");
  }
  auto flags = std::make_shared<featureflags::FeatureFlagClient>(run.loop.clock());
  featureflags::FeatureFlagOptions flagOptions;
  flagOptions.bootstrapPath = flagsFile.string();
  std::optional<std::string> flagsFailed;
  flags->start("sign-in-job", std::nullopt, flagOptions, [&](std::optional<std::string> error) { flagsFailed = error; });
  if (flagsFailed) return run.fail("the flag values were not read: " + *flagsFailed);
  run.host->flags = flags;
  run.context->dynamicConfig = [flags](const std::string& name) {
    const auto value = flags->getDynamicConfig(name).value;
    return value.is_null() ? foundation::Json() : foundation::orderedJson(value);
  };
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
