#include "tools/zorb/app_job.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <memory>
#include <sstream>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/startup/app_delegate.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/app_intents.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_text.h"
#include "tools/zorb/main_screen_assembly.h"
#include "tools/zorb/artifact_services_assembly.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/shell/zorb_environment.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/app_environment.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_loader_pipeline.h"
#include "app/ui/ui_platform_image.h"
#include "platform/appchannel/app_channel.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/crashreport/crash_reporter.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/featureflags/feature_flag_settings.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/messaging/messaging_client.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"
#include "platform/usernotifications/user_notification_center.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/zorb/imagine_app_engine.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// How long the app may stay busy, and how long it must be quiet before the
// job reports what it opened.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
constexpr auto kLimit = std::chrono::seconds(30);

std::string env(const char* name, std::string fallback = {}) {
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

// Set by SIGINT and SIGTERM while the app keeps running.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

// Everything the job keeps alive until it ends.
struct AppJob {
  AppJobOptions options;
  std::function<void(int)> done;
  runtime::MainLoop* loop = nullptr;
  std::unique_ptr<devbackend::DevBackend> localBackend;
  // The local backend's image feed and media, on a web server of their own.
  std::unique_ptr<devbackend::LumoraFeedPeer> localFeed;
  std::unique_ptr<devbackend::DevWebServer> localWeb;
  std::unique_ptr<runtime::ThreadPool> pool;
  std::unique_ptr<ui::MainLoopTimeline> timeline;
  featureflags::FeatureFlagClient flags{runtime::RealClock::shared()};
  // The development companion configuration, read when no values file is named.
  std::string companionFlagsFile;
  crashreport::CrashReporter crashReporter;
  messaging::MessagingClient messaging;
  std::unique_ptr<usernotifications::UserNotificationCenter> center;
  std::shared_ptr<shell::AppHooks> hooks;
  std::shared_ptr<session::ZorbModel> model;
  std::unique_ptr<shell::DeeplinkManager> links;
  std::shared_ptr<shell::NotificationsManager> notifications;
  std::unique_ptr<shell::AppDelegate> appDelegate;
  std::unique_ptr<shell::SceneDelegate> scene;
  std::shared_ptr<shell::MainScreenController> main;
  std::unique_ptr<appui::AlertPresenter> alerts;
  std::unique_ptr<image::ImageLoader> images;
  std::shared_ptr<session::screens::OnboardingContext> onboarding;
  std::vector<runtime::Cancellable> subscriptions;
  // An intent still running keeps the job open.
  bool intentRunning = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  runtime::Cancellable timer;
  std::unique_ptr<appchannel::AppChannelServer> channel;
  // The platform's tips and ad-network attribution (recording stand-ins).
  ui::TipsCenter tips;
  analytics::AdNetworkAttribution adNetwork;

  void activity() { lastActivity = std::chrono::steady_clock::now(); }
};

std::shared_ptr<ui::Window> makeWindow(AppJob& job) {
  ui::TestAppOptions look = job.options.fonts ? testAppOptions(job.options.look, *job.options.fonts) : ui::TestAppOptions{};
  auto window = ui::Window::make(look.screen, look.safeArea, *job.timeline, look.traits);
  if (job.options.fonts) window->setTextMeasurer(job.options.fonts);
  return window;
}

void finish(const std::shared_ptr<AppJob>& job) {
  job->timer.cancel();
  job->channel.reset();
  const auto state = job->model->zorbState.value();
  say(std::string("screen: ") + (state && state->kind != session::ZorbState::Kind::login ? "main" : "sign-in"));
  int status = 0;
  if (job->options.pngPath) {
    // Every shown window of the scene, back to front.
    auto& windows = job->scene->windows();
    for (ui::Window* window : windows.windows()) window->layoutIfNeeded();
    ui::RenderOptions render;
    render.fonts = job->options.fonts;
    if (auto written = ui::writeLayeredPng(windows.visibleWindows(), *job->options.pngPath, render); !written) {
      TerminalText(stderr).print("zorb: " + written.error().describe() + "\n");
      status = 1;
    } else {
      say("window drawn to " + *job->options.pngPath);
    }
  }
  auto done = std::move(job->done);
  done(status);
}

// One line of standard input, read off the main loop; none at its end.
runtime::Task<std::optional<std::string>> readAnswer() {
  auto line = co_await runtime::awaitCompletion<std::optional<std::string>>(
      [](runtime::Completion<std::optional<std::string>> done) {
        std::thread([done] {
          std::string text;
          if (!std::getline(std::cin, text)) return done(std::nullopt);
          if (!text.empty() && text.back() == '\r') text.pop_back();
          done(text);
        }).detach();
      });
  co_return line ? *line : std::nullopt;
}

// The intents the app shares with its widget extension (the voice
// activity's buttons, by their type names or the program's short names):
// they act on the main screen's voice session while one is running. False
// for any other name.
bool runVoiceIntent(const std::shared_ptr<AppJob>& job, const std::string& given) {
  const std::string name = given == "mute"     ? "VoiceModeMuteIntent"
                           : given == "deafen" ? "VoiceModeDeafenIntent"
                           : given == "close"  ? "VoiceModeCloseIntent"
                                               : given;
  if (!shell::isVoiceModeIntent(name)) return false;
  say("routing: intent " + name);
  std::weak_ptr<shell::MainViewModel> weak = job->main->mainViewModel();
  shell::VoiceModeIntentTarget target;
  target.muted = [weak]() -> runtime::CurrentValueSubject<bool>* {
    auto vm = weak.lock();
    auto* voice = vm ? vm->voiceManagerIfMade() : nullptr;
    return voice ? &voice->muted : nullptr;
  };
  target.deafen = [weak]() -> runtime::CurrentValueSubject<bool>* {
    auto vm = weak.lock();
    auto* voice = vm ? vm->voiceManagerIfMade() : nullptr;
    return voice ? &voice->deafen : nullptr;
  };
  target.closeVoiceMode = [weak] {
    auto vm = weak.lock();
    if (!vm) return;
    vm->closeAudioMode(false);
    vm->sidebarsManager->triggerDetentShown.send(appui::SidebarLayout::none);
  };
  job->intentRunning = true;
  runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, std::string name,
                                        shell::VoiceModeIntentTarget target) -> runtime::Task<void> {
    shell::IntentResult result = co_await shell::performVoiceModeIntent(name, std::move(target));
    say("ended: " + result.error.value_or("done"));
    job->activity();
    job->intentRunning = false;
  }(job, name, std::move(target)));
  return true;
}

void runIntent(const std::shared_ptr<AppJob>& job, const std::string& name) {
  if (runVoiceIntent(job, name)) return;
  say("routing: intent " + name);
  if (name == "open-nolu") return shell::performOpenNolu(shell::ViewModel::shared());
  if (name != "ask") return;
  job->intentRunning = true;
  shell::AskZorbDependencies d;
  d.session = job->model;
  d.users = job->main->userManager();
  auto hooks = job->hooks;
  d.log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); };
  d.event = [hooks](const std::string& name) { hooks->event(name, foundation::Json::object()); };
  runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, shell::AskZorbDependencies d) -> runtime::Task<void> {
    shell::AskZorbIntent ask(std::move(d));
    shell::IntentResult result = co_await ask.perform([job](std::string prompt) -> runtime::Task<std::optional<std::string>> {
      say("Zorb: " + prompt);
      auto answer = co_await readAnswer();
      job->activity();
      if (answer) say("you: " + *answer);
      co_return answer;
    });
    if (result.dialog) say("Zorb: " + *result.dialog);
    say("ended: " + result.error.value_or("answered"));
    job->activity();
    job->intentRunning = false;
  }(job, std::move(d)));
}

// A link or an intent handed over the channel while the app runs.
Result<void> takeHandedOver(const std::shared_ptr<AppJob>& job, const appchannel::Request& request) {
  job->activity();
  if (request.kind == appchannel::RequestKind::url) {
    if (!foundation::isValidUtf8(request.value)) return Error("zorb", "the link is not UTF-8");
    say("routing: opened URL " + request.value);
    job->scene->openURLContexts({{request.value}});
    return {};
  }
  const std::string& name = request.value;
  if (name == "open" || name == "open-nolu") {
    runIntent(job, name);
    return {};
  }
  if (runVoiceIntent(job, name)) return {};
  return Error("zorb", "the app has no intent " + name);
}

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

// The origin ("scheme://host:port") of an http or websocket address, its
// websocket scheme read as the matching web one; none when unreadable.
std::optional<std::string> webOrigin(const std::string& address) {
  auto url = foundation::Url::parse(address);
  if (!url || !url->scheme() || !url->host()) return std::nullopt;
  std::string scheme = *url->scheme();
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  std::string origin = scheme + "://" + *url->host();
  if (url->port()) origin += ":" + std::to_string(*url->port());
  return origin;
}

// The app's image generation engine over the session: the environment's
// feed, downloads with credentials to the API, asset and feed hosts only.
std::shared_ptr<AppImageEngine> makeAppImageEngine(runtime::MainLoop& loop, const foundation::AppHome& home,
                                                   foundation::UserDefaults& defaults,
                                                   std::shared_ptr<shell::ZorbEnvironment> environment,
                                                   std::shared_ptr<session::ZorbModel> model,
                                                   std::shared_ptr<shell::AppHooks> hooks, shell::ViewModel& viewModel) {
  const auto main = environment->values.value().main;
  std::vector<std::string> origins;
  for (const auto& address : {main.host + ":" + std::to_string(main.parsePortNumber()), main.assetsServer,
                              main.lumoraWebsocketURLNew}) {
    if (auto origin = webOrigin(address)) origins.push_back(*origin);
  }
  std::weak_ptr<session::ZorbModel> weakModel = model;
  return std::make_shared<AppImageEngine>(AppImageEngineParts{
      .loop = &loop,
      .home = home.root(),
      .settings = &defaults,
      .backend = [weakModel]() -> std::shared_ptr<backend::ZorbBackend> {
        auto m = weakModel.lock();
        return m ? m->backend() : nullptr;
      },
      .feedURL = [environment] { return environment->values.value().main.lumoraWebsocketURLNew; },
      .assetOrigins = origins,
      .uploadAssetsServer =
          [environment] {
            std::string base = environment->values.value().main.assetsServer;
            if (!base.empty() && base.back() != '/') base += '/';
            return base;
          },
      .isSignedIn =
          [weakModel] {
            auto m = weakModel.lock();
            auto credentials = m ? m->credentials.value() : std::nullopt;
            return credentials && credentials->isAuthed();
          },
      .log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); },
      .isGateOn = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); },
      .sceneIsActive = &viewModel.sceneIsActive,
      .sceneDidBecomeActive = &viewModel.sceneDidBecomeActive});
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
  conversation::artifacts::setAppArtifactServices(makeAppArtifactServices(
      {.loop = &loop,
       .backend = backendOf,
       .temporaryFolder = home.temporary(),
       .artifactContentOrigin = env("ZORB_ARTIFACT_CONTENT_ORIGIN", "https://artifacts.zorb.example"),
       .faviconOrigin = env("ZORB_FAVICON_ORIGIN", "https://icons.zorb.example"),
       .images = [job] { return job->images.get(); },
       .gate = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); }}));

  // The user manager, made with the main screen.
  auto makeUserManager = [&loop, &defaults, job, &vm, log, credentials, backendOf, model] {
    shell::UserManagerDependencies d;
    d.loop = &loop;
    d.store = &defaults;
    d.flags = &job->flags;
    d.backend = backendOf;
    d.credentials = credentials;
    std::weak_ptr<session::ZorbModel> weakModel = model;
    d.getUser = [weakModel]() -> runtime::Task<session::SessionOutcome<models::UserProfile>> {
      auto m = weakModel.lock();
      if (!m) co_return session::SessionError(Error("profile", "no session"));
      auto user = m->getUser();
      co_return co_await std::move(user);
    };
    d.featureFlagsUpdated = vm.featureFlagsUpdated;
    d.log = log;
    d.resetIdentity = [job] {
      job->crashReporter.clearUser();
      job->messaging.logout();
    };
    return shell::UserManager::create(std::move(d));
  };
  auto imageEngine = makeAppImageEngine(loop, home, defaults, environment, model, hooks, vm);
  job->main = makeAppMainScreen({.loop = &loop,
                                 .session = model,
                                 .viewModel = &vm,
                                 .makeUserManager = makeUserManager,
                                 .log = log,
                                 .event = event,
                                 .checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); },
                                 .flags = &job->flags,
                                 .useAnonymousFlagUser =
                                     [job, &vm] {
                                       featureflags::FeatureFlagUser user;
                                       user.locale = foundation::FormatLocale::current().localeId;
                                       job->flags.updateUser(user, [&vm](std::optional<std::string>) {
                                         vm.featureFlagsUpdated.send({});
                                         vm.didLoadFeatureFlags.send(true);
                                       });
                                     },
                                 .webHost = env("ZORB_WEB_HOST", "zorb.example"),
                                 .presentAlert = [job](std::string title, std::string message) {
                                   // The standard error alert: one "Ok".
                                   say("alert: " + title + ": " + message);
                                   if (job->alerts) job->alerts->presentErrorAlert(std::move(message));
                                 },
                                 .addWindow = [job](std::shared_ptr<ui::Window> window, double level) {
                                   if (job->scene) job->scene->windows().add(std::move(window), level);
                                 },
                                 .imageEngine = imageEngine});
  job->subscriptions.push_back(job->main->recorded.sink([job](const std::string& line) {
    job->activity();
    say("opened: " + line);
  }));

  // Links and notifications.
  shell::DeeplinkConfig links;
  links.webHost = env("ZORB_WEB_HOST", "zorb.example");
  links.accountsHost = env("ZORB_ACCOUNTS_HOST", "accounts.zorb.example");
  links.voltaraRedirectURL = envOptional("ZORB_VOLTARA_REDIRECT_URL");
  links.voltaraDevelopmentRedirectURL = envOptional("ZORB_VOLTARA_DEVELOPMENT_REDIRECT_URL");
  // The app group's folder, shared with the share extension.
  const std::filesystem::path group = envOptional("ZORB_APP_GROUP").value_or((home.root() / "AppGroup").string());
  links.transferFolder = group / "shareExtensionTransfer";
  links.receivedFilesFolder = home.documents() / "Received";
  shell::DeeplinkHooks linkHooks;
  linkHooks.loop = &loop;
  linkHooks.log = log;
  linkHooks.event = event;
  linkHooks.dynamicConfig = [hooks](const std::string& name) { return hooks->dynamicConfig(name); };
  linkHooks.availableModelIDs = []() -> std::optional<std::vector<std::string>> {
    auto users = shell::UserManager::shared();
    if (!users) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& m : users->availableModels.value().models) ids.push_back(m.id);
    return ids;
  };
  linkHooks.selectModel = [](const std::string& id) {
    if (auto users = shell::UserManager::shared()) users->set(shell::settings::selectedModelID, id);
  };
  linkHooks.lastConversationCompanionID = []() -> std::optional<std::string> {
    auto users = shell::UserManager::shared();
    auto last = users ? users->get(shell::settings::lastConversationAvatar) : std::nullopt;
    if (!last || !last->is_object() || !last->contains("id") || !(*last)["id"].is_string()) return std::nullopt;
    return (*last)["id"].get<std::string>();
  };
  linkHooks.returnToMainScreen = [job] { job->main->showPage(appui::SidebarLayout::none, true); };
  linkHooks.finishSocialSignIn = [model](std::string code, std::string state) {
    runtime::spawnDetached(model->loop(), [](std::shared_ptr<session::ZorbModel> m, std::string code,
                                             std::string state) -> runtime::Task<void> {
      (void)co_await m->finishNativeVaneSignIn(code, state, std::nullopt);
    }(model, std::move(code), std::move(state)));
  };
  linkHooks.continueAccountLink = [model] {
    auto current = model->credentials.value();
    if (current && current->isAuthed()) {
      model->openPendingAccountLink();
    } else {
      model->showLogin();
    }
  };
  linkHooks.imageFromBytes = [](const foundation::Data& bytes) -> std::shared_ptr<const models::PlatformImage> {
    auto image = ui::decodeImage(bytes);
    if (!image) return nullptr;
    return std::make_shared<appui::UIPlatformImage>(*image);
  };
  job->links = std::make_unique<shell::DeeplinkManager>(links, vm, linkHooks);
  shell::NotificationsDependencies n;
  n.loop = &loop;
  n.store = &defaults;
  n.center = job->center.get();
  n.messaging = &job->messaging;
  n.links = job->links.get();
  n.viewModel = &vm;
  n.credentials = credentials;
  n.backend = backendOf;
  n.log = log;
  n.event = event;
  job->notifications = std::make_shared<shell::NotificationsManager>(n);
  hooks->notifications = [job] { return job->notifications.get(); };

  // The sign-in screens' context.
  job->onboarding = std::make_shared<session::screens::OnboardingContext>();
  job->onboarding->model = model;
  job->onboarding->notifications = std::make_shared<session::screens::NotificationsManager>(*job->center, &defaults);
  job->onboarding->dynamicConfig = [hooks](const std::string& name) {
    auto value = hooks->dynamicConfig(name);
    if (name == "traffic_banner_ios_config" && value.empty()) return foundation::Json{{"banners", foundation::Json::array()}};
    return value.empty() ? foundation::Json() : value;
  };
  job->alerts = std::make_unique<appui::AlertPresenter>(
      loop, [&vm] { return std::dynamic_pointer_cast<ui::Window>(vm.window.lock()); });

  // The scene connects with what the system handed over.
  shell::SceneDependencies sd;
  sd.loop = &loop;
  sd.background = job->pool.get();
  sd.viewModel = &vm;
  sd.session = model;
  sd.store = &defaults;
  sd.makeWindow = [job] { return makeWindow(*job); };
  sd.makeRoot = [job, &vm, log, hooks, model] {
    shell::RootDependencies r;
    r.loop = job->loop;
    r.viewModel = &vm;
    r.session = model;
    r.makeOnboarding = [job] { return std::make_shared<session::screens::OnboardingViewController>(job->onboarding); };
    r.makeMainScreen = [job] { return job->main; };
    r.makeRecoverableOverlay = [job] {
      return std::make_shared<ui::HostingController>(session::screens::RecoverableAuthStatusView(job->onboarding));
    };
    r.log = log;
    r.event = [hooks](const std::string& name) { hooks->event(name, foundation::Json::object()); };
    r.checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); };
    r.presentAlert = [job](std::string title, std::string message, std::vector<ui::AlertAction> actions) {
      job->activity();
      say("alert: " + title + ": " + message);
      job->alerts->presentAlert(std::move(title), std::move(message), std::move(actions));
    };
    return std::make_shared<shell::RootViewController>(r);
  };
  sd.links = [job] { return job->links.get(); };
  sd.notifications = [job] { return job->notifications.get(); };
  sd.configureImagePipeline = [job, &home] {
    job->images = std::make_unique<image::ImageLoader>(image::ImageLoaderConfiguration{.diskFolder = home.caches() / "images"},
                                                       http::UrlSession::shared(), *job->pool);
  };
  sd.temporaryFolder = home.temporary();
  sd.tips = &job->tips;
  sd.adNetwork = &job->adNetwork;
  sd.log = log;
  job->scene = std::make_unique<shell::SceneDelegate>(sd);

  ui::SceneConnectionOptions connection;
  if (job->options.universalLink) {
    say("routing: universal link " + *job->options.universalLink);
    connection.userActivities.push_back({ui::kBrowsingWebActivityType, *job->options.universalLink});
  }
  if (job->options.openURL) {
    say("routing: opened URL " + *job->options.openURL);
    connection.urlContexts.push_back({*job->options.openURL});
  }
  if (job->options.notification) {
    say("routing: notification");
    connection.notificationResponse = *job->options.notification;
  }
  job->scene->connect(connection);
  // What the app's shared views find in their environment on every screen
  // of its window: the image pipeline, the gate check and the folder of the
  // attachment previews.
  if (const std::shared_ptr<ui::Window>& window = job->scene->window()) {
    if (job->images) {
      window->setEnvironmentValue(appui::AppEnvironment::imagePipeline().name, appui::makeImagePipeline(*job->images));
    }
    window->setEnvironmentValue(appui::AppEnvironment::featureGate().name,
                                std::function<bool(const std::string&)>(
                                    [hooks = job->hooks](const std::string& gate) { return hooks->checkGate(gate); }));
    window->setEnvironmentValue(appui::attachmentTemporaryFolderKey().name, home.temporary());
  }
  job->scene->sceneDidBecomeActive();
  if (job->options.intent) runIntent(job, *job->options.intent);

  // Links and intents for the running app come through its channel.
  auto channel = appchannel::AppChannelServer::listen(
      loop, appchannel::socketPath(home.root()),
      [weak = std::weak_ptr<AppJob>(job)](const appchannel::Request& request) -> Result<void> {
        auto job = weak.lock();
        if (!job || !job->scene) return Error("zorb", "the app is ending");
        return takeHandedOver(job, request);
      });
  if (channel) {
    job->channel = std::move(*channel);
  } else {
    TerminalText(stderr).print("zorb: links are not taken while running: " + channel.error().describe() + "\n");
  }
  if (job->options.keepRunning) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
  }

  // Reports once the app has been quiet for a while (or after the limit).
  job->timer = loop.scheduleTimer(std::chrono::milliseconds(100), true, [job] {
    // The screen's frames: layout as the platform's display refresh does.
    if (job->scene->window()) job->scene->window()->layoutIfNeeded();
    const auto now = std::chrono::steady_clock::now();
    if (job->options.keepRunning ? interrupted.load()
                                 : !job->intentRunning && (now - job->lastActivity >= kQuiet || now - job->started >= kLimit)) {
      job->loop->async([job] { finish(job); });
      job->timer.cancel();
    }
  });
}

}  // namespace zorb::tools
