// The app as the program's jobs run it: the development backend with its
// image feed and media on loopback (unless the command line names another
// backend), the development feature-flag values, and the assembled app over
// them in a window of the asked look, not yet launched.
//
// Runs on the program's main loop; the run owns the app and the servers,
// which stop when it goes.
//
//   auto run = startAppRun(loop, home, defaults, {.backend = line.backend, .look = look, .fonts = fonts});
//   if (!run) return fail(run.error());
//   (*run)->app->launch();
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/root/zorb_app.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/timeline.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "tools/zorb/command_line.h"
#include "tools/zorb/scene.h"

namespace zorb::devbackend {
class DevBackend;
class DevWebServer;
class LumoraFeedPeer;
}  // namespace zorb::devbackend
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
  // The device's microphone and loudspeaker.
  audio::VirtualAudioDevices audio;
  // The development image feed transcribes what the microphone heard
  // (PocketSphinx): words heard are accepted, nothing heard is rejected.
  bool transcribingFeed = false;
};

struct AppRun {
  std::unique_ptr<devbackend::DevBackend> localBackend;
  // The local backend's image feed and media, on a web server of their own.
  std::unique_ptr<devbackend::LumoraFeedPeer> localFeed;
  std::unique_ptr<devbackend::DevWebServer> localWeb;
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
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
  // moves along.
  runtime::Task<bool> waitUntil(std::function<bool()> done, std::chrono::milliseconds limit);
  bool manualTime = false;
};

// The window's size, safe area and traits for `look`: a width from 600 up
// is a tablet.
void applyLook(const ScreenLook& look, root::ZorbAppOptions& options);

Result<std::unique_ptr<AppRun>> startAppRun(runtime::MainLoop& loop, const foundation::AppHome& home,
                                            foundation::UserDefaults& defaults, AppRunOptions options);

}  // namespace zorb::tools
