#include "tools/zorb/session_job.h"

#include <cstdio>
#include <memory>

#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/foundation/url_components.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// The backend's view of the app: the app log, no analytics destinations or
// remote flags in the headless program.
class ConsoleBackendContext : public backend::BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<backend::EventDestination>&) override {}
  void logLine(std::string_view line, LogLevel level) override { telemetry::logMessage(line, level); }
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> dynamicConfig(const std::string&) override { return std::nullopt; }
  std::optional<bool> isNetworkConnected() override { return std::nullopt; }
  void sendRecoverableAuthStatus(backend::RecoverableAuthStatus) override {}
  void setIsReachable() override {}
  std::optional<std::string> currentSignInMethod() override {
    auto model = session::ZorbModel::shared();
    auto credentials = model ? model->credentials.value() : std::nullopt;
    const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr;
    return signedIn ? signedIn->signInMethod : std::nullopt;
  }
};

class ConsoleSessionHost : public session::SessionHost {
 public:
  explicit ConsoleSessionHost(std::shared_ptr<ui::ViewController> root) : root_(std::move(root)) {}
  void log(std::string_view line, LogLevel level) override { telemetry::logMessage(line, level); }
  void logEvent(const std::string&, const foundation::Json&) override {}
  bool checkGate(const std::string&) override { return false; }
  std::int64_t parameterInt(const std::string&, const std::string&, std::int64_t fallback) override {
    return fallback;
  }
  runtime::Task<void> nextFeatureFlagUpdate() override { co_return; }
  std::shared_ptr<ui::ViewController> rootViewController() override { return root_; }
  runtime::Task<bool> shouldRequestNotificationPermission(bool) override { co_return false; }

 private:
  std::shared_ptr<ui::ViewController> root_;
};

// Everything the job keeps alive until it ends.
struct SessionJob {
  SessionJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<devbackend::DevBackend> localBackend;
  std::unique_ptr<ui::MainLoopTimeline> timeline;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google = std::make_shared<googlesignin::FakeGoogleSignIn>();
  std::shared_ptr<session::ZorbModel> model;
};

int fail(const std::string& what) {
  std::fprintf(stderr, "zorb: session: %s\n", what.c_str());
  return 1;
}

runtime::Task<int> signIn(std::shared_ptr<SessionJob> job) {
  session::ZorbModel& model = *job->model;
  model.loadStoredSession();
  if (auto stored = model.credentials.value()) {
    const auto* signedIn = stored->authedCredentials();
    std::printf("session: signed in with %s (stored)\n", signedIn->signInMethod.value_or("unknown").c_str());
    co_return 0;
  }
  if (job->options.googleIdToken) {
    // The headless Google sheet: the user at once picks the account.
    auto google = job->google;
    auto token = *job->options.googleIdToken;
    auto task = model.signInWithGoogle();
    job->model->loop().async([google, token] { google->finish(0, {.userID = token, .idToken = token, .description = token}); });
    session::SessionOutcome<session::Done> outcome = co_await std::move(task);
    if (const auto* error = session::failureOf(outcome)) co_return fail(session::describe(*error));
    if (!model.credentials.value()) co_return fail("the Google sign-in ended without credentials");
    std::printf("session: signed in with google\n");
    co_return 0;
  }
  model.zorbState.send(session::ZorbState::authless());
  session::SessionOutcome<session::Done> outcome = co_await model.setUpAuthlessCredentials();
  if (const auto* error = session::failureOf(outcome)) co_return fail(session::describe(*error));
  std::printf("session: anonymous account %s\n",
              model.credentials.value()->authlessCredentials()->anonUserID.c_str());
  co_return 0;
}

runtime::Task<void> run(std::shared_ptr<SessionJob> job) {
  int status = co_await signIn(job);
  std::fflush(stdout);
  if (status == 0 && job->options.afterSignIn) status = co_await job->options.afterSignIn(job->model);
  std::fflush(stdout);
  job->done(status);
}

}  // namespace

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, SessionJobOptions options,
                     std::function<void(int)> done) {
  auto job = std::make_shared<SessionJob>();
  job->options = std::move(options);
  job->done = std::move(done);

  std::string host = "http://127.0.0.1";
  std::string port;
  if (job->options.backendURL) {
    auto url = foundation::UrlComponents::parse(*job->options.backendURL);
    if (!url || !url->scheme() || !url->host() || !url->port()) {
      return job->done(fail("--backend takes an address like http://127.0.0.1:8080"));
    }
    host = *url->scheme() + "://" + *url->host();
    port = std::to_string(*url->port());
  } else {
    job->localBackend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    if (!job->localBackend->start()) return job->done(fail("the development backend did not start"));
    port = std::to_string(job->localBackend->port());
  }

  auto keychain = keychain::Keychain::open(home.root() / "Keychain" / "com.zorbapp");
  if (!keychain) return job->done(fail(keychain.error().describe()));

  job->timeline = std::make_unique<ui::MainLoopTimeline>(loop);
  job->window = ui::Window::make({390, 844}, {47, 0, 34, 0}, *job->timeline);
  auto root = std::make_shared<ui::ViewController>();
  job->window->setRootViewController(root);

  auto context = std::make_shared<ConsoleBackendContext>();
  session::ZorbModelConfig config;
  config.loop = &loop;
  config.makeBackend = [context, host, port]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    return std::make_shared<backend::ZorbBackend>(backend::ZorbBackendConfig{.host = host, .portText = port},
                                                  context);
  };
  config.keychain = *keychain;
  config.host = std::make_shared<ConsoleSessionHost>(root);
  config.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  config.webAuthentication = std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  config.googleSignIn = job->google;
  auto model = session::ZorbModel::create(std::move(config));
  if (!model) return job->done(fail(model.error().describe()));
  job->model = *model;
  runtime::spawnDetached(loop, run(job));
}

}  // namespace zorb::tools
