#include "tools/zorb/session_job.h"
#include "platform/foundation/json_document.h"

#include <cstdio>
#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// The app log, on standard output: log lines quote what servers sent.
void appLog(std::string_view line, LogLevel level) { telemetry::logMessage(TerminalText(stderr).shown(line), level); }

// The backend's view of the app: the app log, no analytics destinations or
// remote flags in the headless program.
class ConsoleBackendContext : public backend::BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<backend::EventDestination>&) override {}
  void logLine(std::string_view line, LogLevel level) override { appLog(line, level); }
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
  void log(std::string_view line, LogLevel level) override { appLog(line, level); }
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

int failSession(const std::string& what) {
  TerminalText(stderr).print("zorb: session: " + what + "\n");
  return 1;
}

void saySession(const std::string& line) { TerminalText(stdout).print(line + "\n"); }

// Confirms the session-expired alert when it is up, as the user would; the
// reason it gave, or none when no such alert is up.
std::optional<std::string> confirmSessionExpiredAlert(SessionJob& job) {
  ui::SystemRecorder& system = job.window->system();
  for (std::size_t i = 0; i < system.alerts.size(); ++i) {
    if (system.alerts[i].title != "Please log in again") continue;
    std::string reason = system.alerts[i].message;
    if (system.chooseAlertAction(i, "Log In")) return reason;
  }
  return std::nullopt;
}

int reportRejection(const std::string& reason) {
  return failSession("the server rejected the session" + (reason.empty() ? std::string() : " (" + reason + ")") +
              "; signed out, the next run starts as a new user would");
}

// Ends a session a call was refused with: the app's own path for each kind
// of credentials (see the header).
runtime::Task<int> endRejectedSession(std::shared_ptr<SessionJob> job, backend::BackendError error) {
  session::ZorbModel& model = *job->model;
  const std::optional<session::Credentials> current = model.credentials.value();
  if (current && current->authlessCredentials()) {
    co_await model.authlessManager().setAsideRejectedAccount(current->authlessCredentials()->anonUserID);
    co_await model.logout();
    co_return reportRejection(backend::readableDescription(error));
  }
  model.checkAuthedStatusAndKickIfNecessary(session::AuthStatus::rejected(error));
  const std::optional<std::string> reason = confirmSessionExpiredAlert(*job);
  // Without the alert (one is up already, unseen) the credentials go all the same.
  if (!reason) model.removeCredentials();
  co_return reportRejection(reason.value_or(backend::readableDescription(error)));
}

runtime::Task<int> signOut(std::shared_ptr<SessionJob> job) {
  session::ZorbModel& model = *job->model;
  const bool stored = model.readAuthedCredentials().has_value();
  co_await model.logout();
  saySession(stored ? "session: signed out" : "session: signed out (no signed-in session was stored)");
  co_return 0;
}

runtime::Task<int> signIn(std::shared_ptr<SessionJob> job) {
  session::ZorbModel& model = *job->model;
  model.loadStoredSession();
  if (auto stored = model.credentials.value()) {
    // The stored session is used only once the server has had its say.
    co_await model.storedSessionChecked();
    if (std::optional<std::string> reason = confirmSessionExpiredAlert(*job)) co_return reportRejection(*reason);
    const auto* signedIn = stored->authedCredentials();
    saySession("session: signed in with " + signedIn->signInMethod.value_or("unknown") + " (stored)");
    co_return 0;
  }
  if (job->options.googleIdToken) {
    // The headless Google sheet: the user at once picks the account.
    auto google = job->google;
    auto token = *job->options.googleIdToken;
    auto task = model.signInWithGoogle();
    job->model->loop().async([google, token] { google->finish(0, {.userID = token, .idToken = token, .description = token}); });
    session::SessionOutcome<session::Done> outcome = co_await std::move(task);
    if (const auto* error = session::failureOf(outcome)) co_return failSession(session::describe(*error));
    if (!model.credentials.value()) co_return failSession("the Google sign-in ended without credentials");
    saySession("session: signed in with google");
    co_return 0;
  }
  model.zorbState.send(session::ZorbState::authless());
  session::SessionOutcome<session::Done> outcome = co_await model.setUpAuthlessCredentials();
  if (const auto* error = session::failureOf(outcome)) co_return failSession(session::describe(*error));
  saySession("session: anonymous account " + model.credentials.value()->authlessCredentials()->anonUserID);
  co_return 0;
}

runtime::Task<void> run(std::shared_ptr<SessionJob> job) {
  // Each awaited task is named first: g++ 12 destroys temporaries of a
  // conditional co_await expression twice.
  runtime::Task<int> first = job->options.signOut ? signOut(job) : signIn(job);
  int status = co_await std::move(first);
  std::fflush(stdout);
  if (status == 0 && !job->options.signOut && job->options.afterSignIn) {
    runtime::Task<AfterSignIn> work = job->options.afterSignIn(job->model);
    AfterSignIn after = co_await std::move(work);
    status = after.status;
    if (after.rejectedBy) {
      runtime::Task<int> ending = endRejectedSession(job, *after.rejectedBy);
      status = co_await std::move(ending);
    }
  }
  std::fflush(stdout);
  job->done(status);
}

}  // namespace

bool isSessionRejection(const backend::BackendError& error) {
  const auto* rpcError = std::get_if<rpc::RpcError>(&error);
  return rpcError && rpcError->code == rpc::Code::unauthenticated;
}

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, SessionJobOptions options,
                     std::function<void(int)> done) {
  auto job = std::make_shared<SessionJob>();
  job->options = std::move(options);
  job->done = std::move(done);

  std::string host = "http://127.0.0.1";
  std::string port;
  if (job->options.backend) {
    host = job->options.backend->base();
    port = std::to_string(job->options.backend->port);
  } else {
    devbackend::DevBackend::Options local;
    local.seedConversations = job->options.seedConversations;
    local.longConversationTurns = job->options.longConversationTurns;
    if (job->options.tokenInterval) local.tokenInterval = *job->options.tokenInterval;
    job->localBackend = std::make_unique<devbackend::DevBackend>(local);
    if (!job->localBackend->start()) return job->done(failSession("the development backend did not start"));
    port = std::to_string(job->localBackend->port());
  }

  auto keychain = keychain::Keychain::open(home.root(), std::filesystem::path("Keychain") / "com.zorbapp");
  if (!keychain) return job->done(failSession(keychain.error().describe()));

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
  if (!model) return job->done(failSession(model.error().describe()));
  job->model = *model;
  runtime::spawnDetached(loop, run(job));
}

}  // namespace zorb::tools

// ---- The session job on the app ----

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

struct AppSessionJob {
  SessionJobOptions options;
  std::function<void(int)> done;
  std::unique_ptr<AppRun> run;
};

bool onSignInScreen(AppRun& run) {
  const auto state = run.app->session().zorbState.value();
  if (!state || state->kind != session::ZorbState::Kind::login) return false;
  ui::View* skip = run.hands->find(ui::byId("onboarding.skip"));
  return skip && run.hands->isHittable(*skip);
}

// The main screen of a session, its composer shown.
bool onMainScreen(AppRun& run) {
  session::ZorbModel& session = run.app->session();
  const auto state = session.zorbState.value();
  return state && state->kind != session::ZorbState::Kind::login && session.credentials.value() &&
         run.hands->findVisible(ui::byId("textField"));
}

bool logInAgainShown(AppRun& run) {
  for (const auto& alert : run.app->window().system().alerts) {
    if (alert.title == "Please log in again" && !alert.dismissed) return true;
  }
  return false;
}

// The message of an alert the app put up after the first `before` ones, or none.
std::optional<std::string> newAlert(AppRun& run, std::size_t before) {
  const auto& alerts = run.app->window().system().alerts;
  for (std::size_t i = before; i < alerts.size(); ++i) {
    if (!alerts[i].dismissed) return alerts[i].message.empty() ? alerts[i].title : alerts[i].message;
  }
  return std::nullopt;
}

// Waits for the first screen the app shows, answering its prompts; with a
// stored session, until the server has had its say about it. False when
// no screen came.
runtime::Task<bool> firstScreen(AppRun& run) {
  auto ready = [&] {
    answerAppPrompts(run);
    return onSignInScreen(run) || onMainScreen(run) || logInAgainShown(run);
  };
  if (!co_await run.waitUntil(ready, 60s)) co_return false;
  if (onMainScreen(run)) co_await run.app->session().storedSessionChecked();
  co_return true;
}

// "Continue with Google" on the sign-in screen (reached through the top
// bar's "Sign in" from an anonymous session); the system's Google sheet
// answers with the account of `token`.
runtime::Task<int> signInWithGoogle(AppRun& run, std::string token) {
  if (!onSignInScreen(run)) {
    if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Sign in"), 10s)) {
      co_return failSession("the top bar has no Sign in button");
    }
    if (!co_await run.waitUntil([&] { return onSignInScreen(run); }, 30s)) {
      co_return failSession("the sign-in screen did not come");
    }
  }
  googlesignin::FakeGoogleSignIn& sheet = run.app->googleSignIn();
  const std::size_t attempt = sheet.attempts().size();
  const std::size_t alerts = run.app->window().system().alerts.size();
  if (!co_await tapWhenShown(run, ui::byId("login.google"), 10s)) co_return failSession("no Continue with Google button");
  if (!co_await run.waitUntil([&] { return sheet.attempts().size() > attempt; }, 10s)) {
    co_return failSession("the Google sheet did not open");
  }
  sheet.finish(attempt, {.userID = token, .idToken = token, .description = token});
  std::optional<std::string> refused;
  auto finished = [&] {
    answerAppPrompts(run);
    const auto credentials = run.app->session().credentials.value();
    refused = newAlert(run, alerts);
    return refused || (credentials && credentials->isAuthed() && onMainScreen(run));
  };
  if (!co_await run.waitUntil(finished, 60s)) co_return failSession("the Google sign-in did not finish");
  if (refused) co_return failSession("the Google sign-in failed: " + *refused);
  saySession("session: signed in with google");
  co_return 0;
}

runtime::Task<int> signOutOfApp(AppRun& run) {
  session::ZorbModel& session = run.app->session();
  if (!co_await firstScreen(run)) co_return failSession("neither the sign-in screen nor the main screen came");
  // A stored session the server rejects is signed out by the app itself.
  if (co_await rejectedSession(run)) {
    saySession("session: signed out");
    co_return 0;
  }
  const auto credentials = session.credentials.value();
  if (!credentials || !credentials->isAuthed()) {
    saySession("session: signed out (no signed-in session was stored)");
    co_return 0;
  }
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return failSession(opened.error().message());
  if (!co_await tapWhenShown(run, ui::byId("sidebar-settings"), 10s)) co_return failSession("the sidebar has no Settings button");
  if (!co_await scrollToAndTap(run, ui::byText("Sign Out"), 10s)) co_return failSession("the settings have no Sign Out");
  auto signedOut = [&] {
    const auto state = session.zorbState.value();
    return !session.credentials.value() && state && state->kind == session::ZorbState::Kind::login;
  };
  if (!co_await run.waitUntil(signedOut, 30s)) co_return failSession("the app did not sign out");
  saySession("session: signed out");
  co_return 0;
}

}  // namespace

runtime::Task<int> signInToApp(AppRun& run, std::optional<std::string> googleIdToken) {
  session::ZorbModel& session = run.app->session();
  if (!co_await firstScreen(run)) co_return failSession("neither the sign-in screen nor the main screen came");
  if (co_await rejectedSession(run)) co_return 1;
  const auto stored = onMainScreen(run) ? session.credentials.value() : std::nullopt;
  if (const auto* signedIn = stored ? stored->authedCredentials() : nullptr) {
    saySession("session: signed in with " + signedIn->signInMethod.value_or("unknown") + " (stored)");
    co_return 0;
  }
  if (googleIdToken) co_return co_await signInWithGoogle(run, *googleIdToken);
  if (!stored) {
    if (!co_await tapWhenShown(run, ui::byId("onboarding.skip"), 30s)) co_return failSession("no Skip button");
    auto made = [&] {
      answerAppPrompts(run);
      return onMainScreen(run);
    };
    if (!co_await run.waitUntil(made, 60s)) co_return failSession("the anonymous account was not made");
  }
  saySession("session: anonymous account " + session.credentials.value()->authlessCredentials()->anonUserID);
  co_return 0;
}

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     SessionJobOptions options, std::function<void(int)> done) {
  auto job = std::make_shared<AppSessionJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  auto run = startAppRun(loop, home, defaults, {.backend = job->options.backend, .fonts = job->options.fonts});
  if (!run) return job->done(failSession(run.error().describe()));
  job->run = std::move(*run);
  runtime::spawnDetached(loop, [](std::shared_ptr<AppSessionJob> job) -> runtime::Task<void> {
    job->run->launch();
    runtime::Task<int> work = job->options.signOut ? signOutOfApp(*job->run) : signInToApp(*job->run, job->options.googleIdToken);
    const int status = co_await std::move(work);
    std::fflush(stdout);
    auto done = std::move(job->done);
    job->run.reset();
    done(status);
  }(job));
}

}  // namespace zorb::tools
