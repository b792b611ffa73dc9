// ZorbApp: the app, assembled once. It builds every store, manager, service
// and view model of the app with its real implementation (the session model
// with its keychain and backend, the server environment, the feature-flag
// client, crash reports and customer messaging, the links and notifications
// managers, the image pipeline, the image generation engine, and through the
// main screen the conversation store, the chat view model, voice mode,
// companions and settings), owns their lifetimes and hands them to the
// screens. `launch` runs what the system runs at start-up: the application
// delegate's launch sequence, then the first scene's connection, which makes
// the window with the root view controller.
//
// A program starts one app and drives it through its own paths: taps and
// typing in `window()`, links and notifications through `scene()`, intents
// through `performIntent`. The app never writes to standard output: its log
// goes to the sink in the options, what it opens and the alerts it shows
// are published on `opened` and `alerts`.
//
// Lives on the main loop. Missing required options are an error of
// `create`, not a quietly disabled feature.
//
//   auto app = ZorbApp::create({.loop = &loop, .home = &home, .defaults = defaults.get(), ...});
//   (*app)->launch({});
//   ui::Window& window = (*app)->window();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/telemetry/log_level.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/featureflags/feature_flag_settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/size.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/views/window_scene.h"

namespace zorb::authservices {
class AuthorizationService;
class FakeAuthorizationService;
class FakeWebAuthenticationSessionFactory;
class WebAuthenticationSessionFactory;
}  // namespace zorb::authservices
namespace zorb::chat {
class AssetsManager;
class ChatViewModel;
class ConversationsManager;
class UserManager;
struct UserManagerDependencies;
}  // namespace zorb::chat
namespace zorb::camera {
class CameraSystem;
class FrameFeed;
}  // namespace zorb::camera
namespace zorb::featureflags {
class FeatureFlagClient;
}
namespace zorb::googlesignin {
class FakeGoogleSignIn;
class GoogleSignIn;
}
namespace zorb::conversation {
class ChatViewController;
}
namespace zorb::image {
class ImageLoader;
}  // namespace zorb::image
namespace zorb::input {
class CompositionManager;
class SpeechButtonModel;
class ToolbarViewModel;
}  // namespace zorb::input
namespace zorb::session {
class ZorbModel;
}
namespace zorb::shell {
class DeeplinkManager;
struct IntentResult;
class MainScreenController;
class NotificationsManager;
class SceneDelegate;
class ViewModel;
class ZorbEnvironment;
}  // namespace zorb::shell
namespace zorb::sidebar {
class SidebarController;
}
namespace zorb::telemetry {
struct AnalyticsBaseInfo;
}
namespace zorb::ui {
class TextMeasurer;
class Timeline;
class Window;
class WindowStack;
}  // namespace zorb::ui

namespace zorb::root {

class AppCompanionCalls;
class AppImageEngine;
class AppVoiceMode;

// The outside addresses and keys of the app, settings rather than code.
struct ZorbAppSettings {
  // The product's web host (share links) and the accounts host.
  std::string webHost = "zorb.example";
  std::string accountsHost = "accounts.zorb.example";
  // The car-account sign-in's redirects; a link naming one that is unset is refused.
  std::optional<std::string> voltaraRedirectURL;
  std::optional<std::string> voltaraDevelopmentRedirectURL;
  // The artifact content pages' and the favicon service's origins.
  std::string artifactContentOrigin = "https://artifacts.zorb.example";
  std::string faviconOrigin = "https://icons.zorb.example";
  // Crash reports and customer messaging (not configured without their keys).
  std::string crashReportDSN;
  std::optional<std::string> messagingApiKey;
  std::optional<std::string> messagingAppId;
  // The app group's folder, shared with the extensions; empty: "AppGroup" in the home.
  std::filesystem::path appGroup;
  // The analytics layer: the product-analytics project token and upload
  // endpoint (none: records stay queued in the app's home), the telemetry
  // API token and collector host (none: telemetry is off).
  std::string productAnalyticsToken;
  std::string productAnalyticsEndpoint;
  std::string telemetryApiToken;
  std::string telemetryCollectorHost;
  // The version the settings and the drop-down panel show; empty: the
  // app's own (the project's version, build 1).
  std::string shortVersion;
  std::string build;
  // The app's identifier with the photo-sharing service (16 decimal
  // digits), which the Instagram Stories and Reels hand-offs name.
  std::string instagramApplicationID = "1234567890123456";
  // The feature-flag client's key and its bootstrap and override values
  // files; an empty key or bootstrap: the options' `flagClientKey` and
  // `flagBootstrap`.
  featureflags::FeatureFlagSettings featureFlags;
  // The time server pool the telemetry clock synchronises with; empty: the
  // device's clock only.
  std::string ntpPool;
  // The device's time-zone identifier, which new tasks are scheduled in;
  // empty: "UTC".
  std::string timeZone;
  // The folder of the built JavaScript bundles (the TeX typesetter, the
  // code highlighter); empty: those built with the app.
  std::filesystem::path javaScriptBundles;
  // The system's privacy permissions as the app starts and what its prompts
  // answer.
  permissions::PermissionSettings permissions;
  // Whether the device has a camera the image page can film with.
  bool cameraAvailable = true;
  // The device's photo library; empty: "PhotoLibrary" in the home.
  std::filesystem::path photoLibrary;
  // The companion calls: the base address their games send dialogue,
  // picture and music requests to (empty: nothing is asked), and the
  // rendering engine, the companions' bundle and their shipped resources
  // (empty: those built with the app).
  std::string companionService;
  std::filesystem::path companionEngine;
  std::filesystem::path companionBundle;
  std::filesystem::path companionResources;
  // Whether the app's log prints only its important lines.
  bool printImportantOnly = false;

  // The process environment, the one place the app reads it:
  // ZORB_WEB_HOST, ZORB_ACCOUNTS_HOST, ZORB_VOLTARA_REDIRECT_URL,
  // ZORB_VOLTARA_DEVELOPMENT_REDIRECT_URL, ZORB_ARTIFACT_CONTENT_ORIGIN,
  // ZORB_FAVICON_ORIGIN, ZORB_CRASH_REPORT_DSN, ZORB_MESSAGING_API_KEY,
  // ZORB_MESSAGING_APP_ID, ZORB_APP_GROUP, ZORB_INSTAGRAM_APPLICATION_ID,
  // ZORB_PRODUCT_ANALYTICS_TOKEN, ZORB_PRODUCT_ANALYTICS_ENDPOINT,
  // ZORB_TELEMETRY_API_TOKEN, ZORB_TELEMETRY_COLLECTOR_HOST,
  // ZORB_FEATURE_FLAGS_CLIENT_KEY, ZORB_FEATURE_FLAGS_BOOTSTRAP,
  // ZORB_FEATURE_FLAGS_OVERRIDES, ZORB_NTP_POOL, TZ (a leading ':' left
  // out), ZORB_JS_DIR, ZORB_PHOTO_LIBRARY, ZORB_COMPANION_SERVICE,
  // ZORB_COMPANION_ENGINE, ZORB_COMPANION_BUNDLE and
  // ZORB_COMPANION_RESOURCES, each with the default above when unset or
  // empty; ZORB_CAMERA_AVAILABLE ("0": no camera); and for NAME in
  // MICROPHONE, SPEECH and CAMERA, ZORB_PERMISSION_<NAME>
  // (granted|denied|restricted; else undetermined) and
  // ZORB_PERMISSION_<NAME>_ANSWER ("deny": the prompt denies; else grants);
  // printImportantOnly ("YES": only the important lines are logged).
  static ZorbAppSettings fromEnvironment();
};

struct ZorbAppOptions {
  // Required: the main loop, the app's home and its settings store.
  runtime::MainLoop* loop = nullptr;
  const foundation::AppHome* home = nullptr;
  foundation::UserDefaults* defaults = nullptr;
  // The API's origin for this run ("http://127.0.0.1" and "50051"); never
  // written to the server environment's file. None: the environment's own.
  struct Origin {
    std::string host;
    std::string port;
  };
  std::optional<Origin> backend;
  // The image feed's websocket address and the assets server for this run;
  // none: the environment's own.
  std::optional<std::string> imageFeedURL;
  std::optional<std::string> assetsServer;
  // The accounts site's origin for this run ("http://127.0.0.1:8080"): the
  // e-mail sign-in's pages and the address confirmation. None:
  // "https://" + the settings' accounts host.
  std::optional<std::string> accountsSite;
  // The feature-flag client's key and the values it starts from when the
  // settings' `featureFlags` name none; without a key the client has no
  // values, so every gate is off.
  std::string flagClientKey;
  std::filesystem::path flagBootstrap;
  // The window the scene makes: its size, safe area and traits, and the
  // measurer of its text (required).
  ui::Size screen{390, 844};
  ui::EdgeInsets safeArea{47, 0, 34, 0};
  ui::TraitCollection traits = ui::TraitCollection::phone();
  const ui::TextMeasurer* textMeasurer = nullptr;
  // The clock the window's views animate on; none: the main loop's real
  // time. A program that draws still pictures steps a manual one.
  ui::Timeline* timeline = nullptr;
  // The device's microphone and loudspeaker: what read-aloud, dictation and
  // voice mode play on and record from. Virtual unless `audio.soundServer`
  // is set, which puts them on the desktop's sound server (a program with a
  // window sets it).
  audio::VirtualAudioDevices audio;
  // The device's cameras and what they film; none: a phone's cameras
  // filming a test pattern.
  std::shared_ptr<camera::CameraSystem> cameras;
  std::shared_ptr<const camera::FrameFeed> cameraFeed;
  // The platform's Google sign-in sheet; none: a headless one that no user
  // answers.
  std::shared_ptr<googlesignin::GoogleSignIn> googleSignIn;
  // The platform's Sign in with Apple sheet and its web authentication
  // sheet; none: headless ones that no user answers.
  std::shared_ptr<authservices::AuthorizationService> appleSignIn;
  std::shared_ptr<authservices::WebAuthenticationSessionFactory> webAuthentication;
  // The app log, one formatted line each; standard error when null.
  std::FILE* logFile = nullptr;
  ZorbAppSettings settings = ZorbAppSettings::fromEnvironment();
};

// An analytics event the app recorded: its name and properties.
struct RecordedEvent {
  std::string name;
  foundation::Json properties;
};

// An alert the app presented.
struct PresentedAlert {
  std::string title;
  std::string message;
};

class ZorbApp {
 public:
  static Result<std::unique_ptr<ZorbApp>> create(ZorbAppOptions options);
  ~ZorbApp();
  ZorbApp(const ZorbApp&) = delete;
  ZorbApp& operator=(const ZorbApp&) = delete;

  // The launch sequence, then the first scene's connection with what the
  // system handed over (links, an opened URL, a tapped notification), and
  // the scene becoming active. Once only.
  void launch(const ui::SceneConnectionOptions& connection = {});

  // What the system reaches: the scene (links, activity) and the windows.
  shell::SceneDelegate& scene();
  ui::Window& window();
  ui::WindowStack& windows();
  // Changes the window's size, safe area and traits, as a rotation, a
  // resize or a change of the system's look does.
  void setLook(ui::Size screen, ui::EdgeInsets safeArea, ui::TraitCollection traits);

  // Runs an intent the app offers to the system by its name: the voice
  // activity's ("VoiceModeMuteIntent", ...), "open-nolu" and "ask", whose
  // spoken prompts `answer` answers (none ends it). Fails for other names.
  runtime::Task<Result<shell::IntentResult>> performIntent(
      std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer = {});

  // The app's parts, for a program that reads or drives them.
  runtime::MainLoop& loop() const { return *options_.loop; }
  const foundation::AppHome& home() const { return *options_.home; }
  // The background pool the app's parts run their off-loop work on (the
  // notification center, the telemetry workers, the scene's background
  // work, the image loader). It takes no more jobs once the app's teardown
  // has begun.
  runtime::Executor& background() const;
  session::ZorbModel& session() const;
  shell::ViewModel& viewModel() const;
  shell::ZorbEnvironment& environment() const;
  shell::DeeplinkManager& links() const;
  shell::NotificationsManager& notifications() const;
  AppImageEngine& imageEngine() const;
  // The loader of the app's remote pictures (cards, tiles, avatars); null
  // before the scene connects.
  image::ImageLoader* pictures() const;
  // The main screen, made with the app (shown once a session exists).
  shell::MainScreenController& mainScreen() const;
  // The chat of the main screen, its store and its composer; null until the
  // main screen's view model is made (when it first shows).
  chat::ChatViewModel* chat() const;
  chat::ConversationsManager* conversations() const;
  input::CompositionManager* composer() const;
  // The chat's attachment store; null until the chat is made.
  chat::AssetsManager* assets() const;
  input::ToolbarViewModel* toolbar() const;
  // The composer's microphone button; null until the chat is made.
  input::SpeechButtonModel* microphone() const;
  // How far the running dictation's microphone is into what it hears, in
  // frames at the microphone's rate, everything before it handed to the
  // recognizer; none while no dictation captures. A program playing a
  // sound file into the microphone knows by it when the file has been
  // heard, however late the device runs.
  std::optional<std::uint64_t> dictationCapturePosition() const;
  chat::UserManager* userManager() const;
  AppVoiceMode* voiceMode() const;
  // The main screen's conversation sidebar; null until the main screen has
  // made it (when it first shows).
  sidebar::SidebarController* sidebar() const;
  // The companion calls: their voice session, engine and call; null until
  // the main screen's view model is made.
  AppCompanionCalls* companionCalls() const;
  // The chat screen in the window: its transcript, image feed, companions
  // page, toolbar and camera popover, for a program that reads which page
  // shows (a person reaches the pages by the top bar's tabs); null until
  // the main screen shows.
  conversation::ChatViewController* chatScreen();
  bool checkGate(const std::string& gate) const;
  // The feature-flag client: its values and the user it fetches them for.
  const featureflags::FeatureFlagClient& featureFlags() const;

  // The platform's sign-in sheets (Google, Apple, web authentication), which
  // are stand-ins on this build: a program plays the system's sheet and the
  // person in it through them (picks an account, follows the accounts
  // site's redirect, cancels); not the ones in use when the options give
  // sheets of their own.
  googlesignin::FakeGoogleSignIn& googleSignIn() const;
  authservices::FakeAuthorizationService& appleSignIn() const;
  authservices::FakeWebAuthenticationSessionFactory& webAuthentication() const;

  // What the main screen opened for a way into the app ("conversation
  // abc", "voice mode widget", ...) and the alerts shown; main loop.
  runtime::PassthroughSubject<std::string>& opened();
  runtime::PassthroughSubject<PresentedAlert> alerts;
  // The analytics events the app's screens, managers and engines record
  // (the image feature's feed and share events among them; not the
  // backend's per-procedure events), as each goes to the analytics client;
  // delivered on the recording thread, the main loop for the screens.
  const runtime::PassthroughSubject<RecordedEvent>& recordedEvents() const;

  struct Parts;

 private:
  explicit ZorbApp(ZorbAppOptions options);
  Result<void> build();
  Result<void> buildRendering();
  // The analytics layer at launch, and its end with the app.
  void startAnalytics();
  void stopAnalytics();
  telemetry::AnalyticsBaseInfo analyticsBaseInfo() const;
  void buildMainScreen();
  void identifySignedInUser(const std::shared_ptr<chat::UserManager>& users);
  void addRatingPrompt(chat::UserManagerDependencies& d);
  void buildLinks();
  void buildScene();
  void finishSceneConnection();
  // Hands the app's control-menu host to the views of `window`, one of the
  // app's windows.
  void shareAppEnvironment(ui::Window& window) const;
  // The accounts site's origin: the options', else the settings' host.
  std::string accountsSite() const;

  ZorbAppOptions options_;
  std::unique_ptr<Parts> parts_;
  bool launched_ = false;
};

}  // namespace zorb::root
