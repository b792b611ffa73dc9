// What the assembled app owns, and the steps of its building that live in
// sources of their own (the main screen with the managers around it, the
// links and notifications, the scene). Private to app/root.
//
// Main loop only.
#pragma once

#include <filesystem>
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
#include "platform/foundation/json_fwd.h"
#include "platform/messaging/messaging_client.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/ui/views/tips_center.h"
#include "app/root/zorb_app.h"

namespace zorb::appui {
class AlertPresenter;
}
namespace zorb::authservices {
class FakeAuthorizationService;
class FakeWebAuthenticationSessionFactory;
}  // namespace zorb::authservices
namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::googlesignin {
class FakeGoogleSignIn;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::input {
class KeyboardTrackingViewModel;
}
namespace zorb::markdown {
struct MainScreenReading;
class ReplyRendering;
}
namespace zorb::runtime {
class ThreadPool;
}
namespace zorb::session::screens {
struct OnboardingContext;
}
namespace zorb::shell {
class AppDelegate;
class AppHooks;
}  // namespace zorb::shell
namespace zorb::ui {
class MainLoopTimeline;
}
namespace zorb::analytics {
class ProductAnalyticsClient;
}
namespace zorb::telemetry {
class ChronosphereRegistry;
class ZorbAnalytics;
}  // namespace zorb::telemetry
namespace zorb::usernotifications {
class UserNotificationCenter;
}

namespace zorb::appui {
class AuthenticatedAssetRequests;
class ControlMenuHost;
}  // namespace zorb::appui
namespace zorb::cards {
class ImageCache;
}
namespace zorb::weather {
class WeatherUnitStore;
}

namespace zorb::root {

struct ChatParts;

// Where the app keeps the files of each share hand-off, copied out of the
// app group's transfer folder (which the share extension empties before
// every hand-off).
inline std::filesystem::path sharedFilesFolder(const foundation::AppHome& home) {
  return home.documents() / "Received";
}

// What every answer card's view finds in its environment: the user's
// weather unit, kept in the app's settings; the cache of the cards' logos;
// the requests of the cards' asset paths, to the environment's asset
// server with the user's credentials (made once the session model is).
struct CardEnvironment {
  std::shared_ptr<weather::WeatherUnitStore> units;
  std::shared_ptr<cards::ImageCache> images;
  std::shared_ptr<appui::AuthenticatedAssetRequests> assets;
};

struct ZorbApp::Parts {
  // First, so it goes last: once every other part has gone, the hooks that
  // calls still in flight hold stop writing the caller's log file.
  struct LogRelease {
    std::shared_ptr<shell::AppHooks> hooks;
    ~LogRelease();
  } logRelease;
  // The shared background pool. Its jobs reach the parts below (the
  // notification center, the telemetry workers, the scene's background
  // work, the image loader): the app's teardown stops it (waiting for its
  // running jobs, dropping the queued ones) before any part goes. The pool
  // itself goes almost last, so that a late post to it (a reply arriving on
  // another thread meanwhile) is dropped rather than reaching freed memory.
  std::unique_ptr<runtime::ThreadPool> pool;
  std::unique_ptr<ui::MainLoopTimeline> timeline;
  // The app-wide model of the window and the scene, handed to every screen
  // and manager that reads or posts to it; made before (so gone after) them.
  std::shared_ptr<shell::ViewModel> viewModel;
  // The markdown renderer services every reply is rendered with; made
  // before (so gone after) every screen and view model that renders.
  std::unique_ptr<markdown::ReplyRendering> rendering;
  // Held here only: the card views made once the app has gone get none.
  std::shared_ptr<CardEnvironment> cardEnvironment;
  // The app's one way to its control-menu overlay: the main screen's
  // overlay registers with it, every window of the app hands it to its
  // views.
  std::shared_ptr<appui::ControlMenuHost> controlMenus;
  // The chat's model of the main screen as the reply views reach it, once
  // the chat has made it (the chat's parts hold it).
  std::shared_ptr<std::weak_ptr<markdown::MainScreenReading>> replyMain =
      std::make_shared<std::weak_ptr<markdown::MainScreenReading>>();
  featureflags::FeatureFlagClient flags{runtime::RealClock::shared()};
  // The analytics layer started at launch: the product-analytics client
  // and the logger over it and the flag client (after them, so gone first).
  std::unique_ptr<analytics::ProductAnalyticsClient> productAnalytics;
  std::unique_ptr<telemetry::ZorbAnalytics> analytics;
  // The app's telemetry client, once set up (a collector host is set).
  std::shared_ptr<telemetry::ChronosphereRegistry> telemetry;
  // Lives as long as the parts: a set-up still scheduled on the loop when
  // the app goes does nothing.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  crashreport::CrashReporter crashReporter;
  messaging::MessagingClient messaging;
  std::unique_ptr<usernotifications::UserNotificationCenter> center;
  std::shared_ptr<shell::AppHooks> hooks;
  std::shared_ptr<shell::ZorbEnvironment> environment;
  std::shared_ptr<session::ZorbModel> model;
  // The platform's sign-in sheets the session model presents.
  std::shared_ptr<googlesignin::FakeGoogleSignIn> googleSignIn;
  std::shared_ptr<authservices::FakeAuthorizationService> appleSignIn;
  std::shared_ptr<authservices::FakeWebAuthenticationSessionFactory> webAuthentication;
  std::shared_ptr<AppImageEngine> imageEngine;
  std::unique_ptr<shell::DeeplinkManager> links;
  std::shared_ptr<shell::NotificationsManager> notifications;
  std::unique_ptr<shell::AppDelegate> appDelegate;
  std::unique_ptr<shell::SceneDelegate> scene;
  std::shared_ptr<shell::MainScreenController> main;
  // The user manager the main screen made (with its view model), for the
  // links, the sign-in screens and the session's sign-out.
  std::shared_ptr<std::weak_ptr<chat::UserManager>> users = std::make_shared<std::weak_ptr<chat::UserManager>>();
  // The chat's parts the main screen makes with its view model.
  std::shared_ptr<ChatParts> chat;
  std::unique_ptr<appui::AlertPresenter> alerts;
  std::shared_ptr<image::ImageLoader> images;
  // The window's keyboard tracker, made when the scene connects (it goes
  // before the window), which the chat's transcripts follow.
  std::shared_ptr<input::KeyboardTrackingViewModel> keyboardTracking;
  // The scene's window once it is made, for what the answer cards open.
  std::shared_ptr<std::weak_ptr<ui::Window>> window = std::make_shared<std::weak_ptr<ui::Window>>();
  std::shared_ptr<session::screens::OnboardingContext> onboarding;
  std::vector<runtime::Cancellable> subscriptions;
  // The platform's tips and ad-network attribution (recording stand-ins).
  ui::TipsCenter tips;
  analytics::AdNetworkAttribution adNetwork;

  // The analytics events recorded through `event`, for a program that reads them.
  std::shared_ptr<runtime::PassthroughSubject<RecordedEvent>> recordedEvents =
      std::make_shared<runtime::PassthroughSubject<RecordedEvent>>();

  // The hooks as the app's managers take them.
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
  std::function<std::optional<session::Credentials>()> credentials;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
};

}  // namespace zorb::root
