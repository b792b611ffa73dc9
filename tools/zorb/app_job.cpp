#include "tools/zorb/app_job.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "api/backend/zorb_backend.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/app_delegate.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/shell/zorb_environment.h"
#include "app/ui/alert_presenter.h"
#include "platform/appchannel/app_channel.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/featureflags/feature_flag_settings.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/image/image_loader.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/usernotifications/user_notification_center.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/app_job_parts.h"
#include "app/root/artifact_services.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

std::string env(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::optional<std::string> envOptional(const char* name) {
  std::string value = env(name);
  return value.empty() ? std::nullopt : std::optional(value);
}

void say(const std::string& line) {
  TerminalText(stdout).print(line + "\n");
  std::fflush(stdout);
}

namespace {

using telemetry::LogLevel;

// The image feed of this run: the local backend's web server (its feed
// websocket and the pictures' host), or ZORB_IMAGE_FEED_URL, for this run
// only; otherwise the environment's own.
void useImageFeedForRun(shell::ZorbEnvironment& environment, const devbackend::DevWebServer* local) {
  auto values = environment.values.value();
  if (local) {
    values.main.lumoraWebsocketURLNew = local->webSocketURL("/ws/lumora/listen");
    values.main.assetsServer = local->baseURL();
  }
  if (auto feed = envOptional("ZORB_IMAGE_FEED_URL")) values.main.lumoraWebsocketURLNew = *feed;
  environment.values.send(values);
}

}  // namespace

Result<bool> forwardToRunningApp(const foundation::AppHome& home, const AppJobOptions& options) {
  appchannel::Request request;
  if (options.openURL) {
    request = {appchannel::RequestKind::url, *options.openURL};
  } else if (options.intent) {
    request = {appchannel::RequestKind::intent, *options.intent};
  } else {
    return false;
  }
  return appchannel::send(appchannel::socketPath(home.root()), request);
}

Result<foundation::Json> readNotificationFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error("zorb", "--notification: cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  auto document = foundation::parseJson(text.str());
  if (!document) return Error("zorb", "--notification: " + path + " is not JSON: " + document.error().message());
  if (!document->value.is_object()) return Error("zorb", "--notification: " + path + " does not hold a JSON object");
  return document->value;
}

void startAppJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                 AppJobOptions options, std::function<void(int)> done) {
  auto job = std::make_shared<AppJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  job->loop = &loop;
  job->pool = std::make_unique<runtime::ThreadPool>(1, loop);
  job->timeline = std::make_unique<ui::MainLoopTimeline>(loop);
  job->center = std::make_unique<usernotifications::UserNotificationCenter>(*job->pool);

  std::string host = "http://127.0.0.1";
  std::string port;
  if (job->options.backend) {
    host = job->options.backend->base();
    port = std::to_string(job->options.backend->port);
  } else {
    job->localBackend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    if (!job->localBackend->start()) {
      TerminalText(stderr).print("zorb: the development backend did not start\n");
      return job->done(1);
    }
    port = std::to_string(job->localBackend->port());
    job->localFeed = job->localBackend->makeLumoraFeedPeer();
    job->localWeb = std::make_unique<devbackend::DevWebServer>();
    job->localFeed->serveOn(*job->localWeb);
    if (!job->localWeb->start()) {
      TerminalText(stderr).print("zorb: the development web server did not start\n");
      return job->done(1);
    }
    job->localBackend->serveReplyMedia(*job->localWeb);
    job->localBackend->serveFiles(*job->localWeb);
  }

  // The app-wide view model first: its time-to-first-token store lives in
  // the documents folder.
  shell::ViewModel::configureShared(home.documents(), &loop);
  shell::ViewModel& vm = shell::ViewModel::shared();
  job->hooks = std::make_shared<shell::AppHooks>(&job->flags, &vm, stderr);
  auto hooks = job->hooks;
  auto log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); };
  auto event = [hooks](const std::string& name, const foundation::Json& p) { hooks->event(name, p); };

  // At launch: crash reports, then analytics (the feature flags), then messaging.
  shell::LaunchServices launch;
  launch.crashReporter = &job->crashReporter;
  launch.messaging = &job->messaging;
  launch.log = log;
  job->companionFlagsFile = (home.root() / "development-companion-flags.json").string();
  {
    // The development values, with companions offered and the replies'
    // speech buttons shown.
    auto values = devbackend::companionFlagValues();
    values["feature_gates"]["ios_avatars_enabled"] = true;
    values["feature_gates"]["ios_voice_text_to_speech_enabled"] = true;
    devbackend::addTypeaheadFlagValues(values);
    std::ofstream(job->companionFlagsFile) << foundation::printedJson(values);
  }
  launch.startAnalytics = [job, &vm] {
    const auto settings = featureflags::FeatureFlagSettings::fromEnvironment();
    featureflags::FeatureFlagOptions flagOptions;
    flagOptions.bootstrapPath = settings.bootstrapPath;
    if (flagOptions.bootstrapPath.empty()) flagOptions.bootstrapPath = job->companionFlagsFile;
    flagOptions.overridePath = settings.overridePath;
    job->flags.start(settings.clientKey, std::nullopt, flagOptions, nullptr);
    vm.didLoadFeatureFlags.send(true);
    vm.featureFlagsUpdated.send({});
  };
  launch.notifications = [job] { return job->notifications.get(); };
  job->appDelegate = std::make_unique<shell::AppDelegate>(
      launch, shell::LaunchSettings{.crashReportDSN = env("ZORB_CRASH_REPORT_DSN"),
                                    .messagingApiKey = envOptional("ZORB_MESSAGING_API_KEY"),
                                    .messagingAppId = envOptional("ZORB_MESSAGING_APP_ID")});
  job->appDelegate->didFinishLaunching();

  // The session model, with the backend it owns.
  auto keychain = keychain::Keychain::open(home.root(), std::filesystem::path("Keychain") / "com.zorbapp");
  if (!keychain) {
    TerminalText(stderr).print("zorb: " + keychain.error().describe() + "\n");
    return job->done(1);
  }
  // The server environment, before the backend that reads it; this run's
  // backend is its origin for the run only.
  shell::ZorbEnvironment::Options environmentOptions;
  environmentOptions.documents = home.documents();
  environmentOptions.keychain = *keychain;
  environmentOptions.remoteConfig = [hooks] { return hooks->dynamicConfig("zorbenvironment"); };
  environmentOptions.print = [hooks](std::string_view line) { hooks->log(line, LogLevel::info); };
  environmentOptions.logError = [hooks](std::string_view line) { hooks->log(line, LogLevel::error); };
  auto environment = shell::ZorbEnvironment::open(environmentOptions);
  environment->useOriginForRun(host, port);
  useImageFeedForRun(*environment, job->localWeb.get());
  auto context = std::make_shared<shell::AppBackendContext>(hooks);
  session::ZorbModelConfig config;
  config.loop = &loop;
  config.makeBackend = [context, environment]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    const auto main = environment->values.value().main;
    return std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = main.host, .portText = std::to_string(main.parsePortNumber())}, context);
  };
  config.keychain = *keychain;
  config.host = std::make_shared<shell::AppSessionHost>(hooks);
  config.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  config.webAuthentication = std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  config.googleSignIn = std::make_shared<googlesignin::FakeGoogleSignIn>();
  config.accountsHost = "https://" + env("ZORB_ACCOUNTS_HOST", "accounts.zorb.example");
  auto made = session::ZorbModel::create(std::move(config));
  if (!made) {
    TerminalText(stderr).print("zorb: " + made.error().describe() + "\n");
    return job->done(1);
  }
  job->model = *made;
  auto model = job->model;
  auto credentials = [model] { return model->credentials.value(); };
  auto backendOf = [model]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model->backend(); };
  // The artifact views' services, for the sheets of reply cells that bring
  // none of their own.
  conversation::artifacts::setAppArtifactServices(root::makeAppArtifactServices(
      {.loop = &loop,
       .backend = backendOf,
       .temporaryFolder = home.temporary(),
       .artifactContentOrigin = env("ZORB_ARTIFACT_CONTENT_ORIGIN", "https://artifacts.zorb.example"),
       .faviconOrigin = env("ZORB_FAVICON_ORIGIN", "https://icons.zorb.example"),
       .images = [job] { return job->images.get(); },
       .gate = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); }}));

  auto imageEngine = makeAppImageEngine(loop, home, defaults, environment, model, hooks, vm);
  makeAppJobMainScreen(job, loop, home, defaults, vm, imageEngine, log, event, credentials, backendOf);
  connectAppScene(job, loop, home, defaults, vm, log);
}

}  // namespace zorb::tools
