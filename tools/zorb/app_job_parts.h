// What the app program's start-up job keeps alive until it ends, the
// environment and output helpers of its parts, and the two steps that
// follow the app's launch: the main screen with the managers around it,
// then the scene's connection.
//
// Runs on the program's main loop.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/credentials.h"
#include "app/telemetry/log_level.h"
#include "platform/analytics/ad_network_attribution.h"
#include "platform/crashreport/crash_reporter.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/messaging/messaging_client.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/tips_center.h"
#include "tools/zorb/app_job.h"

namespace zorb::appchannel {
class AppChannelServer;
}
namespace zorb::appui {
class AlertPresenter;
}
namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::devbackend {
class DevBackend;
class DevWebServer;
class LumoraFeedPeer;
}  // namespace zorb::devbackend
namespace zorb::image {
class ImageLoader;
}
namespace zorb::runtime {
class ThreadPool;
}
namespace zorb::session {
class ZorbModel;
}
namespace zorb::session::screens {
struct OnboardingContext;
}
namespace zorb::shell {
class AppDelegate;
class AppHooks;
class DeeplinkManager;
class MainScreen;
class MainScreenController;
class MainViewModel;
class NotificationsManager;
class SceneDelegate;
class ViewModel;
class ZorbEnvironment;
}  // namespace zorb::shell
namespace zorb::ui {
class MainLoopTimeline;
}
namespace zorb::usernotifications {
class UserNotificationCenter;
}

namespace zorb::root {
class AppImageEngine;
}

namespace zorb::tools {


// The environment variable `name`; `fallback` when it is unset or empty.
std::string env(const char* name, std::string fallback = {});
// The environment variable `name`; none when it is unset or empty.
std::optional<std::string> envOptional(const char* name);
// One line on standard output, flushed at once.
void say(const std::string& line);

// Everything the job keeps alive until it ends. Most of its members'
// classes are only declared here: the source that makes the job (its
// launch) includes them all.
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

// The app's image generation engine over the session: the environment's
// feed, downloads with credentials to the API, asset and feed hosts only.
std::shared_ptr<root::AppImageEngine> makeAppImageEngine(runtime::MainLoop& loop, const foundation::AppHome& home,
                                                   foundation::UserDefaults& defaults,
                                                   std::shared_ptr<shell::ZorbEnvironment> environment,
                                                   std::shared_ptr<session::ZorbModel> model,
                                                   std::shared_ptr<shell::AppHooks> hooks, shell::ViewModel& viewModel);

// The main screen after the app's launch, with the user manager it makes
// and the app's image engine on its image page, then the links and
// notifications managers, the sign-in screens' context and the alerts.
// `log`, `event`, `credentials` and `backendOf` are the session's hooks as
// the app's managers take them.
void makeAppJobMainScreen(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                          foundation::UserDefaults& defaults, shell::ViewModel& vm,
                          const std::shared_ptr<root::AppImageEngine>& imageEngine,
                          const std::function<void(std::string_view, telemetry::LogLevel)>& log,
                          const std::function<void(const std::string&, const foundation::Json&)>& event,
                          const std::function<std::optional<session::Credentials>()>& credentials,
                          const std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>& backendOf);

// The links and notifications managers, the sign-in screens' context and
// the alerts, which the main screen's step makes last; its arguments are
// that step's.
void makeAppJobLinks(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                     foundation::UserDefaults& defaults, shell::ViewModel& vm,
                     const std::function<void(std::string_view, telemetry::LogLevel)>& log,
                     const std::function<void(const std::string&, const foundation::Json&)>& event,
                     const std::function<std::optional<session::Credentials>()>& credentials,
                     const std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>& backendOf);

// The main screen the job made, as the root view controller takes it, and
// its view model; the sources that only hand them on need not see the
// screen's class.
std::shared_ptr<shell::MainScreen> appJobMainScreen(const AppJob& job);
std::shared_ptr<shell::MainViewModel> appJobMainViewModel(const AppJob& job);

// Runs one of the intents the app shares with its widget extension (the
// voice activity's buttons, by their type names or the program's short
// names) on the main screen's voice session; false for any other name.
bool runVoiceIntent(const std::shared_ptr<AppJob>& job, const std::string& given);
// Runs the intent `name`: the voice intents, "open-nolu" and "ask" (which
// reads its answers from standard input); other names are only printed.
void runIntent(const std::shared_ptr<AppJob>& job, const std::string& name);

// The scene connected with what the system handed over, the app's channel
// and the timer that reports once the app has been quiet.
void connectAppScene(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                     foundation::UserDefaults& defaults, shell::ViewModel& vm,
                     const std::function<void(std::string_view, telemetry::LogLevel)>& log);

}  // namespace zorb::tools
