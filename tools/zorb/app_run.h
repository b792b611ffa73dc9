// The app as the program's jobs run it: the development backend with its
// image feed and media on loopback (devbackend::startLocalServers; unless
// the command line names another backend), the development feature-flag
// values, and the assembled app over them in a window of the asked look,
// not yet launched.
//
// Runs on the program's main loop; the run owns the app and the servers,
// which stop when it goes.
//
//   auto run = startAppRun(loop, home, defaults, {.backend = line.backend, .look = look, .fonts = fonts});
//   if (!run) return fail(run.error());
//   (*run)->app->launch();
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/root/driver.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/timeline.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "tools/zorb/command_line.h"
#include "tools/zorb/scene.h"

namespace zorb::devbackend {
class DevBackend;
class DevWebServer;
class LumoraFeedPeer;
class RealtimeVoicePeer;
}  // namespace zorb::devbackend
namespace zorb::camera {
class FrameFeed;
}
namespace zorb::googlesignin {
class FakeGoogleSignIn;
class GoogleSignIn;
}  // namespace zorb::googlesignin
namespace zorb::authservices {
class AuthorizationService;
class WebAuthenticationSessionFactory;
}  // namespace zorb::authservices
namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

struct AppRunOptions {
  // Another backend than the development one the run starts.
  std::optional<BackendOrigin> backend;
  ScreenLook look;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
  // What the development backend gives each new account: generated
  // conversations, one long conversation of this many turns, and the pause
  // between streamed chunks (its default when unset).
  int seedConversations = 0;
  int longConversationTurns = 0;
  std::optional<std::chrono::milliseconds> tokenInterval;
  // The window's views animate on a manual clock that the run steps (for
  // still pictures), instead of on real time.
  bool manualTime = false;
  // The development backend's accounts site on the run's web server, as the
  // app's accounts site (the e-mail sign-in); not with another backend.
  bool accountsSite = false;
  // Merged over the development flag values (a JSON merge patch, as text).
  std::string flagValues;
  // The device's microphone and loudspeaker.
  audio::VirtualAudioDevices audio;
  // Where the app's log goes; standard error when null.
  std::FILE* logFile = nullptr;
  // The Google sign-in sheet; none: the app's own.
  std::shared_ptr<googlesignin::GoogleSignIn> googleSignIn;
  // The Sign in with Apple and web authentication sheets; none: the app's own.
  std::shared_ptr<authservices::AuthorizationService> appleSignIn;
  std::shared_ptr<authservices::WebAuthenticationSessionFactory> webAuthentication;
  // What the device's cameras (ZORB_CAMERA_DEVICES, else a phone's) film;
  // none: a test pattern.
  std::shared_ptr<const camera::FrameFeed> cameraFeed;
  // The realtime voice socket of another backend; none: its
  // ws(s)://HOST:PORT/realtime (the development backend's voice peer
  // without one).
  std::optional<std::string> voiceUrl;
  // The development image feed transcribes what the microphone heard
  // (PocketSphinx): words heard are accepted, nothing heard is rejected.
  bool transcribingFeed = false;
  // Public media posts the development backend's image feed starts with.
  int publicMediaPosts = 0;
  // The version the app's bundle gives (the settings' footer, the
  // announcements shown for it); none: the app's own.
  std::optional<std::string> shortVersion;
};

struct AppRun {
  std::unique_ptr<devbackend::DevBackend> localBackend;
  // The local backend's image feed and media, on a web server of their own.
  std::unique_ptr<devbackend::LumoraFeedPeer> localFeed;
  // The local backend's realtime voice peer, on the same web server.
  std::unique_ptr<devbackend::RealtimeVoicePeer> localVoice;
  std::unique_ptr<devbackend::DevWebServer> localWeb;
  // The app's Google sign-in sheet, which a person answers by picking an
  // account (not the one in use when the options give a sheet of their own).
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
  // The backend the options named, when not the development one (or the
  // one another program on the home runs).
  std::optional<BackendOrigin> backend;
  // The state folder where this run says where its backend listens.
  std::optional<std::filesystem::path> announcedIn;
  // The clock of the window's views with manual time.
  ui::ManualTimeline clock;
  std::unique_ptr<root::ZorbApp> app;
  // A person's hands on the app's window, once it is launched.
  std::unique_ptr<ui::WindowDriver> hands;

  ~AppRun();

  // Launches the app with what the system hands over and puts the hands on
  // its window.
  void launch(const ui::SceneConnectionOptions& connection = {});
  // Moves the views' clock by `seconds` (manual time only) and lays out.
  void settle(double seconds);
  // Whether `done` came true within `limit` of real time, asked every
  // 20 ms while the main loop runs; with manual time the views' clock
  // moves along. Not a coroutine itself: the condition is turned into the
  // waiting coroutine's own copy here, so a caller's `co_await
  // run.waitUntil([&] {...}, limit)` holds only the lambda as a temporary
  // (g++ 12 mishandles temporaries of class type with a destructor in an
  // awaited expression).
  template <class Done>
  runtime::Task<bool> waitUntil(Done done, std::chrono::milliseconds limit) {
    return waitFor(std::function<bool()>(std::move(done)), limit, 0.02);
  }
  // As waitUntil, but the views' clock stands still: each turn runs what
  // falls due at once (the passes that changes ask for) and lays out, and
  // no animation moves. For what comes from outside the views (the
  // network, the caches), which no frame of theirs brings nearer.
  template <class Done>
  runtime::Task<bool> waitUntilStill(Done done, std::chrono::milliseconds limit) {
    return waitFor(std::function<bool()>(std::move(done)), limit, 0);
  }
  // Moves the views' clock (manual time) a frame, 1/60 s, at a time, with a
  // turn of the main loop after each, until `done` holds after a frame;
  // whether it did within `frames` frames. Costs what the frames cost, not
  // a fixed stretch of real time.
  template <class Done>
  runtime::Task<bool> stepUntil(Done done, int frames) {
    return stepFor(std::function<bool()>(std::move(done)), frames);
  }
  bool manualTime = false;

 private:
  runtime::Task<bool> waitFor(std::function<bool()> done, std::chrono::milliseconds limit, double step);
  runtime::Task<bool> stepFor(std::function<bool()> done, int frames);
};

// Draws every shown window of the app's scene, back to front, as a person
// sees them, into the PNG `file` at twice the points.
Result<void> drawWindows(AppRun& run, const std::filesystem::path& file);

// The look the command line asks for: --dark, --size.
ScreenLook lookOf(const LookOptions& options);

// The window's size, safe area and traits for `look`: a width from 600 up
// is a tablet.
void applyLook(const ScreenLook& look, root::ZorbAppOptions& options);

// Changes the launched app's window to `look` (ZorbApp::setLook), as a
// device turned or switched to the dark look does.
void setLook(AppRun& run, const ScreenLook& look);

// Draws the app's window as screen `state` in each look of `scene`,
// changing the window's look (ZorbApp::setLook) and laying it out before
// each picture; nothing for a state the scene does not want.
Result<void> drawInEveryLook(AppRun& run, const SceneRun& scene, const std::string& state);

Result<std::unique_ptr<AppRun>> startAppRun(runtime::MainLoop& loop, const foundation::AppHome& home,
                                            foundation::UserDefaults& defaults, AppRunOptions options);

// Says `what` on standard error as the failure of the job `job` ("zorb:
// JOB: WHAT") and answers its exit status, 1.
int failJob(const std::string& job, const std::string& what);

// What the program hands each of its jobs, beside its own command's options:
// the main loop, the app's home and settings, what the program read for it
// from standard input and files, and the fonts the app's window measures
// with; `done` receives the job's exit status.
struct JobStart {
  runtime::MainLoop& loop;
  const foundation::AppHome& home;
  foundation::UserDefaults& defaults;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
  // `--sign-in-google`'s ID token, and `--notification`'s user info.
  std::optional<std::string> googleIdToken;
  std::optional<foundation::Json> notification;
  std::function<void(int status)> done;
};

// One of the program's jobs on the app: starts the app (startAppRun; it
// measures with the job's fonts unless `options` names others), runs `work`
// on it in a task of the loop, and once the app is gone calls the job's
// `done` with the exit status `work` answered (standard output flushed
// first). An app that does not start fails the job `job` (failJob).
using AppJobWork = std::function<runtime::Task<int>(AppRun& run)>;
void runAppJob(JobStart& start, std::string job, AppRunOptions options, AppJobWork work);

}  // namespace zorb::tools
