#include "app/root/zorb_app.h"

#include <unistd.h>  // environ

#include <cstdlib>

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/markdown/content/reply_rendering.h"
#include "app/root/app_artifact_services.h"
#include "app/root/card_kinds.h"
#include "app/root/companion_calls.h"
#include "app/root/image_engine.h"
#include "app/root/main_screen_parts.h"
#include "app/root/process_heap.h"
#include "app/root/zorb_app_parts.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/startup/app_delegate.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/session/zorb_environment.h"
#include "app/telemetry/app_log.h"
#include "app/telemetry/analytics_startup.h"
#include "app/telemetry/zorb_analytics.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/control_menu_host_view_controller.h"
#include "platform/analytics/product_analytics_client.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/featureflags/feature_flag_settings.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/foundation/url.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/image/image_loader.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "platform/usernotifications/user_notification_center.h"

namespace zorb::root {

namespace {

using telemetry::LogLevel;

std::string environmentValue(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::move(fallback);
}

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

// ZORB_PERMISSION_<NAME> and its _ANSWER for each permission.
permissions::PermissionSettings permissionsFromEnvironment() {
  permissions::PermissionSettings settings;
  static const struct {
    permissions::Permission permission;
    const char* name;
  } names[] = {{permissions::Permission::microphone, "MICROPHONE"},
               {permissions::Permission::speechRecognition, "SPEECH"},
               {permissions::Permission::camera, "CAMERA"}};
  for (const auto& n : names) {
    const std::string key = std::string("ZORB_PERMISSION_") + n.name;
    const auto index = static_cast<std::size_t>(n.permission);
    if (const char* value = std::getenv(key.c_str())) {
      const std::string_view v(value);
      if (v == "granted") settings.statuses[index] = permissions::PermissionStatus::granted;
      if (v == "denied") settings.statuses[index] = permissions::PermissionStatus::denied;
      if (v == "restricted") settings.statuses[index] = permissions::PermissionStatus::restricted;
    }
    if (const char* answer = std::getenv((key + "_ANSWER").c_str())) {
      settings.grantOnPrompt[index] = std::string_view(answer) != "deny";
    }
  }
  return settings;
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

// The image generation engine over the session: the environment's feed,
// downloads with credentials to the API, asset and feed hosts only.
std::shared_ptr<AppImageEngine> makeImageEngine(const ZorbAppOptions& options, ZorbApp::Parts& parts,
                                                shell::ViewModel& viewModel) {
  auto environment = parts.environment;
  const auto main = environment->values.value().main;
  std::vector<std::string> origins;
  for (const auto& address : {main.host + ":" + std::to_string(main.parsePortNumber()), main.assetsServer,
                              main.lumoraWebsocketURLNew}) {
    if (auto origin = webOrigin(address)) origins.push_back(*origin);
  }
  std::weak_ptr<session::ZorbModel> weakModel = parts.model;
  auto hooks = parts.hooks;
  return std::make_shared<AppImageEngine>(AppImageEngineParts{
      .loop = options.loop,
      .home = options.home->root(),
      .settings = options.defaults,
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
      .event = parts.event,
      .isGateOn = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); },
      .flags = &parts.flags,
      .audio = options.audio,
      .sceneIsActive = &viewModel.sceneIsActive,
      .sceneDidBecomeActive = &viewModel.sceneDidBecomeActive,
      // The main screen, and so the user manager, comes after the engine.
      .videoUser = [&parts]() -> std::optional<imagegen::VideoModeFacts::User> {
        chat::UserManager* users = parts.main ? parts.main->userManager().get() : nullptr;
        if (!users) return std::nullopt;
        // Mature modes stay out: the app keeps no switch for NSFW content.
        return imagegen::VideoModeFacts::User{.birthYear = users->knownBirthYear(),
                                              .enableKidsMode = users->get(chat::keys::enableKidsMode),
                                              .enableNSFW = false};
      },
      .instagramApplicationID = options.settings.instagramApplicationID,
      .photoLibrary = options.settings.photoLibrary,
      .permissions = options.settings.permissions,
      .cameraAvailable = options.settings.cameraAvailable});
}

}  // namespace

ZorbAppSettings ZorbAppSettings::fromEnvironment() {
  ZorbAppSettings s;
  s.webHost = environmentValue("ZORB_WEB_HOST", s.webHost);
  s.accountsHost = environmentValue("ZORB_ACCOUNTS_HOST", s.accountsHost);
  s.voltaraRedirectURL = environmentValue("ZORB_VOLTARA_REDIRECT_URL");
  s.voltaraDevelopmentRedirectURL = environmentValue("ZORB_VOLTARA_DEVELOPMENT_REDIRECT_URL");
  s.artifactContentOrigin = environmentValue("ZORB_ARTIFACT_CONTENT_ORIGIN", s.artifactContentOrigin);
  s.faviconOrigin = environmentValue("ZORB_FAVICON_ORIGIN", s.faviconOrigin);
  s.crashReportDSN = environmentValue("ZORB_CRASH_REPORT_DSN", "");
  s.messagingApiKey = environmentValue("ZORB_MESSAGING_API_KEY");
  s.messagingAppId = environmentValue("ZORB_MESSAGING_APP_ID");
  if (auto group = environmentValue("ZORB_APP_GROUP")) s.appGroup = *group;
  s.instagramApplicationID = environmentValue("ZORB_INSTAGRAM_APPLICATION_ID", s.instagramApplicationID);
  s.productAnalyticsToken = environmentValue("ZORB_PRODUCT_ANALYTICS_TOKEN", "");
  s.productAnalyticsEndpoint = environmentValue("ZORB_PRODUCT_ANALYTICS_ENDPOINT", "");
  s.telemetryApiToken = environmentValue("ZORB_TELEMETRY_API_TOKEN", "");
  s.telemetryCollectorHost = environmentValue("ZORB_TELEMETRY_COLLECTOR_HOST", "");
  s.featureFlags = {environmentValue("ZORB_FEATURE_FLAGS_CLIENT_KEY", ""),
                    environmentValue("ZORB_FEATURE_FLAGS_BOOTSTRAP", ""),
                    environmentValue("ZORB_FEATURE_FLAGS_OVERRIDES", "")};
  s.ntpPool = environmentValue("ZORB_NTP_POOL", "");
  s.timeZone = environmentValue("TZ", "");
  if (s.timeZone.starts_with(':')) s.timeZone.erase(0, 1);
  if (auto folder = environmentValue("ZORB_JS_DIR")) s.javaScriptBundles = *folder;
  s.permissions = permissionsFromEnvironment();
  if (const char* available = std::getenv("ZORB_CAMERA_AVAILABLE")) {
    s.cameraAvailable = std::string_view(available) != "0";
  }
  if (auto folder = environmentValue("ZORB_PHOTO_LIBRARY")) s.photoLibrary = *folder;
  s.companionService = environmentValue("ZORB_COMPANION_SERVICE", "");
  if (auto path = environmentValue("ZORB_COMPANION_ENGINE")) s.companionEngine = *path;
  if (auto path = environmentValue("ZORB_COMPANION_BUNDLE")) s.companionBundle = *path;
  if (auto path = environmentValue("ZORB_COMPANION_RESOURCES")) s.companionResources = *path;
  s.printImportantOnly = telemetry::printImportantOnlyFromEnvironment(environ);
  return s;
}

Result<std::unique_ptr<ZorbApp>> ZorbApp::create(ZorbAppOptions options) {
  if (!options.loop || !options.home || !options.defaults) {
    return Error("app", "the app needs its main loop, its home and its settings store");
  }
  if (!options.textMeasurer) return Error("app", "the app needs a text measurer for its window");
  // The log's filter is the process's: the app's settings set it.
  telemetry::setPrintImportantOnly(options.settings.printImportantOnly);
  std::unique_ptr<ZorbApp> app(new ZorbApp(std::move(options)));
  if (auto built = app->build(); !built) return built.error();
  return app;
}

ZorbApp::ZorbApp(ZorbAppOptions options) : options_(std::move(options)), parts_(std::make_unique<Parts>()) {
  // The app's own version, as its bundle states it, unless a run names another.
  if (options_.settings.shortVersion.empty()) options_.settings.shortVersion = ZORB_APP_VERSION;
  if (options_.settings.build.empty()) options_.settings.build = ZORB_APP_BUILD;
}

ZorbApp::~ZorbApp() {
  // The app-wide artifact services reach into this app's image loader:
  // they go with it, so no view drawn later calls into a gone app.
  conversation::artifacts::setAppArtifactServices(nullptr);
  // A call start still in flight holds the main view model, and through it
  // the companion calls, until its task is freed with the loop: the call
  // ends now, while the flags its voice session reads are still here.
  if (AppCompanionCalls* calls = companionCalls()) calls->close();
  // Calls still in flight keep the session model, the backend and the hooks
  // they reach the app through past this point: from here on the hooks no
  // longer reach the flag client, view model and notifications going with
  // the parts (and, once the parts are gone, the caller's log file).
  if (parts_->hooks) parts_->hooks->appGone();
  // Product analytics' queue is flushed and closed with the app.
  stopAnalytics();
  // Last, while every part is still here: the shared pool takes no more
  // jobs and its running ones end before the parts they reach go with
  // `parts_`; what is posted to it from now on is dropped unrun.
  if (parts_->pool) parts_->pool->stop();
  options_.loop->setQuietObserver({}, nullptr);
}

runtime::Executor& ZorbApp::background() const { return *parts_->pool; }

ZorbApp::Parts::LogRelease::~LogRelease() {
  if (hooks) hooks->stopLogging();
}

Result<void> ZorbApp::build() {
  runtime::MainLoop& loop = *options_.loop;
  const foundation::AppHome& home = *options_.home;
  Parts& p = *parts_;
  p.pool = std::make_unique<runtime::ThreadPool>(1, loop);
  // What the app's bursts of work free goes back to the system once the
  // loop goes quiet after them (process_heap.h).
  returnFreedHeapWhenQuiet(loop);
  p.timeline = std::make_unique<ui::MainLoopTimeline>(loop);
  // The system keeps the app's notification settings on the device, so an
  // answer given once holds for the launches after it.
  p.center = std::make_unique<usernotifications::UserNotificationCenter>(
      *p.pool, home.root() / "System" / "notification-settings");

  // The app-wide view model first: its time-to-first-token store lives in
  // the documents folder.
  p.viewModel = std::make_shared<shell::ViewModel>(home.documents(), &loop, [](std::string_view line) {
    telemetry::logMessage(line, telemetry::LogLevel::warning);
  });
  shell::ViewModel& vm = *p.viewModel;
  p.controlMenus = std::make_shared<appui::ControlMenuHost>();
  p.hooks = std::make_shared<shell::AppHooks>(&p.flags, &vm, options_.logFile ? options_.logFile : stderr);
  p.logRelease.hooks = p.hooks;
  p.hooks->setUserManager([slot = p.users] { return slot->lock(); });
  p.hooks->setPrimaryChat([this] { return parts_->chat ? parts_->chat->chat : nullptr; });
  auto hooks = p.hooks;
  p.log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); };
  p.event = [hooks, recorded = p.recordedEvents](const std::string& name, const foundation::Json& properties) {
    hooks->event(name, properties);
    recorded->send(RecordedEvent{name, properties});
  };
  // The markdown renderer services every reply is rendered with, and the
  // card kinds built outside the card library, before any card parser.
  if (auto rendering = buildRendering(); !rendering) return rendering.error();

  // At launch: crash reports, then the analytics layer, then messaging.
  shell::LaunchServices launch;
  launch.crashReporter = &p.crashReporter;
  launch.messaging = &p.messaging;
  launch.log = p.log;
  // The feature-flag client, product analytics and telemetry.
  launch.startAnalytics = [this] { startAnalytics(); };
  launch.notifications = [this] { return parts_->notifications.get(); };
  const ZorbAppSettings& settings = options_.settings;
  p.appDelegate = std::make_unique<shell::AppDelegate>(
      launch, shell::LaunchSettings{.crashReportDSN = settings.crashReportDSN,
                                    .messagingApiKey = settings.messagingApiKey,
                                    .messagingAppId = settings.messagingAppId});

  // The session model, with the backend it owns.
  auto keychain = keychain::Keychain::open(home.root(), std::filesystem::path("Keychain") / "com.zorbapp");
  if (!keychain) return keychain.error();
  // The server environment, before the backend that reads it; this run's
  // backend and feed are its origins for the run only.
  shell::ZorbEnvironment::Options environmentOptions;
  environmentOptions.documents = home.documents();
  environmentOptions.keychain = *keychain;
  environmentOptions.remoteConfig = [hooks] { return hooks->dynamicConfig("zorbenvironment"); };
  environmentOptions.print = [hooks](std::string_view line) { hooks->log(line, LogLevel::info); };
  environmentOptions.logError = [hooks](std::string_view line) { hooks->log(line, LogLevel::error); };
  p.environment = shell::ZorbEnvironment::open(environmentOptions);
  if (options_.backend) p.environment->useOriginForRun(options_.backend->host, options_.backend->port);
  if (options_.imageFeedURL || options_.assetsServer) {
    auto values = p.environment->values.value();
    if (options_.imageFeedURL) values.main.lumoraWebsocketURLNew = *options_.imageFeedURL;
    if (options_.assetsServer) values.main.assetsServer = *options_.assetsServer;
    p.environment->values.send(values);
  }
  auto context = std::make_shared<shell::AppBackendContext>(hooks);
  // Stored replies' cards are decoded by the card library's decoder, the
  // one the conversation store decodes streamed cards with.
  backend::ConversionHooks conversion;
  conversion.parseCard = backendCardParser([&loop] { return models::Date::now(loop.clock()); });
  session::ZorbModelConfig config;
  config.loop = &loop;
  // Share addresses (and the web suggestions) go under the web app.
  config.makeBackend = [context, conversion, environment = p.environment,
                        webApp = "https://" + options_.settings.webHost]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    const auto main = environment->values.value().main;
    return std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = main.host,
                                   .portText = std::to_string(main.parsePortNumber()),
                                   .conversionHooks = conversion,
                                   .webAppBaseURL = webApp},
        context);
  };
  config.keychain = *keychain;
  config.host = std::make_shared<shell::AppSessionHost>(hooks);
  // The platform's sign-in sheets (Apple, web authentication, Google).
  p.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  p.webAuthentication = std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  p.googleSignIn = std::make_shared<googlesignin::FakeGoogleSignIn>();
  config.appleSignIn = options_.appleSignIn ? options_.appleSignIn : p.appleSignIn;
  config.webAuthentication = options_.webAuthentication ? options_.webAuthentication : p.webAuthentication;
  config.googleSignIn = options_.googleSignIn ? options_.googleSignIn : p.googleSignIn;
  config.accountsHost = accountsSite();
  auto made = session::ZorbModel::create(std::move(config));
  if (!made) return made.error();
  p.model = *made;
  context->setSession(p.model);
  auto model = p.model;
  p.credentials = [model] { return model->credentials.value(); };
  p.backend = [model]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model->backend(); };
  // The answer cards' asset paths (logos, crests) go to this run's asset
  // server, with the credentials of whoever is signed in.
  std::weak_ptr<session::ZorbModel> cardsModel = model;
  p.cardEnvironment->assets = std::make_shared<appui::AuthenticatedAssetRequests>(
      appui::AssetRequestConfiguration{.assetsServer = p.environment->values.value().main.assetsServer},
      [cardsModel]() -> std::optional<appui::AuthenticatedAssetRequests::Headers> {
        auto m = cardsModel.lock();
        auto backend = m && m->credentials.value() ? m->backend() : nullptr;
        if (!backend) return std::nullopt;
        return backend->flatHeaders();
      },
      [hooks](std::string_view line) { hooks->log(line, LogLevel::warning); });
  // The artifact views' services, for the sheets of reply cells that bring
  // none of their own.
  auto artifactServices =
      makeAppArtifactServices({.loop = &loop,
                               .backend = p.backend,
                               .temporaryFolder = home.temporary(),
                               .artifactContentOrigin = settings.artifactContentOrigin,
                               .faviconOrigin = settings.faviconOrigin,
                               .images = [this] { return parts_->images.get(); },
                               .gate = [hooks](std::string_view gate) { return hooks->checkGate(std::string(gate)); },
                               .markdown = p.rendering->services(),
                               .conversations = [this] { return conversations(); }});
  if (!artifactServices) return artifactServices.error();
  conversation::artifacts::setAppArtifactServices(*artifactServices);

  p.imageEngine = makeImageEngine(options_, p, vm);
  buildMainScreen();
  buildLinks();
  return {};
}

void ZorbApp::launch(const ui::SceneConnectionOptions& connection) {
  loop().assertCurrent();
  if (std::exchange(launched_, true)) return;
  parts_->appDelegate->didFinishLaunching();
  buildScene();
  parts_->scene->connect(connection);
  finishSceneConnection();
  parts_->scene->sceneDidBecomeActive();
}

shell::SceneDelegate& ZorbApp::scene() { return *parts_->scene; }

ui::Window& ZorbApp::window() { return *parts_->scene->window(); }

ui::WindowStack& ZorbApp::windows() { return parts_->scene->windows(); }

void ZorbApp::setLook(ui::Size screen, ui::EdgeInsets safeArea, ui::TraitCollection traits) {
  loop().assertCurrent();
  for (ui::Window* window : windows().windows()) {
    window->setFrame({{0, 0}, screen});
    window->setWindowSafeAreaInsets(safeArea);
    window->setWindowTraits(traits);
    window->layoutIfNeeded();
  }
}

session::ZorbModel& ZorbApp::session() const { return *parts_->model; }

shell::ViewModel& ZorbApp::viewModel() const { return *parts_->viewModel; }

shell::ZorbEnvironment& ZorbApp::environment() const { return *parts_->environment; }

shell::DeeplinkManager& ZorbApp::links() const { return *parts_->links; }

shell::NotificationsManager& ZorbApp::notifications() const { return *parts_->notifications; }

AppImageEngine& ZorbApp::imageEngine() const { return *parts_->imageEngine; }

image::ImageLoader* ZorbApp::pictures() const { return parts_->images.get(); }

shell::MainScreenController& ZorbApp::mainScreen() const { return *parts_->main; }

chat::ChatViewModel* ZorbApp::chat() const { return parts_->chat ? parts_->chat->chat.get() : nullptr; }

chat::ConversationsManager* ZorbApp::conversations() const {
  chat::ChatViewModel* chat = this->chat();
  return chat ? chat->conversationsManager().get() : nullptr;
}

input::CompositionManager* ZorbApp::composer() const { return parts_->chat ? parts_->chat->composer.get() : nullptr; }

chat::AssetsManager* ZorbApp::assets() const { return parts_->chat ? parts_->chat->assets.get() : nullptr; }

input::ToolbarViewModel* ZorbApp::toolbar() const {
  return parts_->chat ? parts_->chat->toolbarModel.get() : nullptr;
}

chat::UserManager* ZorbApp::userManager() const {
  chat::ChatViewModel* chat = this->chat();
  return chat ? parts_->main->userManager().get() : nullptr;
}

input::SpeechButtonModel* ZorbApp::microphone() const {
  return parts_->chat ? parts_->chat->dictation.button.get() : nullptr;
}

std::optional<std::uint64_t> ZorbApp::dictationCapturePosition() const {
  if (!parts_->chat || !parts_->chat->dictation.capturePosition) return std::nullopt;
  return parts_->chat->dictation.capturePosition();
}

AppVoiceMode* ZorbApp::voiceMode() const { return parts_->chat ? parts_->chat->voice.get() : nullptr; }
AppCompanionCalls* ZorbApp::companionCalls() const { return parts_->chat ? parts_->chat->companionCalls.get() : nullptr; }

sidebar::SidebarController* ZorbApp::sidebar() const {
  if (!chat()) return nullptr;
  auto controller = parts_->main->mainViewController();
  auto* column = controller ? dynamic_cast<shell::SidebarViewController*>(controller->sidebarViewController()) : nullptr;
  return column ? column->sidebar().get() : nullptr;
}

namespace {

conversation::ChatViewController* findChatScreen(ui::ViewController* controller) {
  if (!controller) return nullptr;
  if (auto* chat = dynamic_cast<conversation::ChatViewController*>(controller)) return chat;
  for (const auto& child : controller->children()) {
    if (auto* found = findChatScreen(child.get())) return found;
  }
  return findChatScreen(controller->presentedViewController());
}

}  // namespace

conversation::ChatViewController* ZorbApp::chatScreen() {
  if (!parts_->scene || !parts_->scene->window()) return nullptr;
  return findChatScreen(window().rootViewController());
}

bool ZorbApp::checkGate(const std::string& gate) const { return parts_->hooks->checkGate(gate); }

const featureflags::FeatureFlagClient& ZorbApp::featureFlags() const { return parts_->flags; }

googlesignin::FakeGoogleSignIn& ZorbApp::googleSignIn() const { return *parts_->googleSignIn; }

authservices::FakeAuthorizationService& ZorbApp::appleSignIn() const { return *parts_->appleSignIn; }

authservices::FakeWebAuthenticationSessionFactory& ZorbApp::webAuthentication() const {
  return *parts_->webAuthentication;
}

std::string ZorbApp::accountsSite() const {
  return options_.accountsSite.value_or("https://" + options_.settings.accountsHost);
}

runtime::PassthroughSubject<std::string>& ZorbApp::opened() { return parts_->main->recorded; }

const runtime::PassthroughSubject<RecordedEvent>& ZorbApp::recordedEvents() const { return *parts_->recordedEvents; }

}  // namespace zorb::root
