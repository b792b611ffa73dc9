#include "tools/zorb/app_run.h"

#include <cstdlib>

#include "platform/runtime/task_handle.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/local_servers.h"
#include "platform/camera/capture_device.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "tools/zorb/running_backend.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

AppRun::~AppRun() {
  // The app first: its streams and sockets end before the servers do.
  hands.reset();
  app.reset();
  // Said gone while the state's lock is still held, so no other program
  // finds the file of a backend that has stopped.
  if (announcedIn) withdrawRunningBackend(*announcedIn);
}

void AppRun::launch(const ui::SceneConnectionOptions& connection) {
  app->launch(connection);
  hands = std::make_unique<ui::WindowDriver>(app->window(), [this](double seconds) {
    if (manualTime) clock.advance(seconds);
  });
  hands->layout();
}

void AppRun::settle(double seconds) {
  if (manualTime) clock.advance(seconds);
  for (ui::Window* window : app->windows().windows()) window->layoutIfNeeded();
}

runtime::Task<bool> AppRun::waitFor(std::function<bool()> done, std::chrono::milliseconds limit, double step) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    if (auto slept = co_await runtime::sleep(std::chrono::milliseconds(20)); !slept) co_return false;
    settle(step);
  }
  co_return true;
}

runtime::Task<bool> AppRun::stepFor(std::function<bool()> done, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    settle(1.0 / 60);
    if (auto slept = co_await runtime::sleep(std::chrono::milliseconds(0)); !slept) co_return false;
    // What the turn delivered is laid out before it is looked at.
    settle(0);
    if (done()) co_return true;
  }
  co_return false;
}

Result<void> drawWindows(AppRun& run, const std::filesystem::path& file) {
  auto& windows = run.app->windows();
  for (ui::Window* window : windows.windows()) window->layoutIfNeeded();
  return ui::writeLayeredPng(windows.visibleWindows(), file, {.fonts = run.fonts});
}

void applyLook(const ScreenLook& look, root::ZorbAppOptions& options) {
  const bool tablet = look.size.width >= 600;
  options.screen = look.size;
  options.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  if (look.displayScale > 0) options.traits.displayScale = look.displayScale;
  options.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
}

void setLook(AppRun& run, const ScreenLook& look) {
  root::ZorbAppOptions shown;
  applyLook(look, shown);
  run.app->setLook(shown.screen, shown.safeArea, shown.traits);
}

Result<void> drawInEveryLook(AppRun& run, const SceneRun& scene, const std::string& state) {
  if (!scene.wants(state)) return {};
  for (std::size_t look = 0; look < scene.looks.size(); ++look) {
    setLook(run, scene.looks[look]);
    run.settle(0);
    if (auto drawn = scene.draw(state, look, run.app->window()); !drawn) return drawn.error();
  }
  return {};
}

Result<std::unique_ptr<AppRun>> startAppRun(runtime::MainLoop& loop, const foundation::AppHome& home,
                                            foundation::UserDefaults& defaults, AppRunOptions options) {
  auto run = std::make_unique<AppRun>();
  root::ZorbAppOptions app;
  app.loop = &loop;
  app.home = &home;
  app.defaults = &defaults;
  app.textMeasurer = options.fonts;
  run->manualTime = options.manualTime;
  run->fonts = options.fonts;
  app.audio = options.audio;
  app.logFile = options.logFile;
  auto cameras = camera::CameraSystem::fromEnvironment();
  if (!cameras) return cameras.error();
  app.cameras = *cameras;
  app.cameraFeed = options.cameraFeed;
  if (options.manualTime) app.timeline = &run->clock;
  applyLook(options.look, app);
  if (options.shortVersion) app.settings.shortVersion = *options.shortVersion;
  std::string voiceUrl;
  // The development backend keeps its state in the home; while another
  // program keeps it, this run talks to that program's backend, which
  // knows the home's accounts (one of its own would not, and would lead
  // the app to take the stored account for a stale one).
  const std::filesystem::path stateFolder = home.root() / "devbackend";
  if (!options.backend) {
    auto running = findRunningBackend(stateFolder, std::chrono::seconds(5));
    if (!running) return running.error();
    if (*running) {
      if (options.accountsSite) {
        return Error("zorb", "the development accounts site is served by this home's running program only");
      }
      options.backend = (*running)->backend;
      if (!options.voiceUrl) options.voiceUrl = (*running)->voiceURL;
    }
  }
  if (options.backend) {
    // Beside another backend, only the sign-in screen's announcement pictures.
    if (options.accountsSite) {
      return Error("usage", "the development accounts site needs the development backend, not --backend");
    }
    run->backend = options.backend;
    app.backend = root::ZorbAppOptions::Origin{options.backend->base(), std::to_string(options.backend->port)};
    voiceUrl = options.voiceUrl.value_or((options.backend->scheme == "https" ? "wss://" : "ws://") + options.backend->host +
                                         ":" + std::to_string(options.backend->port) + "/realtime");
    auto web = devbackend::startAnnouncementServer();
    if (!web) return web.error();
    run->localWeb = std::move(*web);
  } else {
    devbackend::LocalServersOptions local{.accountsSite = options.accountsSite,
                                          .publicMediaPosts = options.publicMediaPosts};
    local.backend.seedConversations = options.seedConversations;
    local.backend.longConversationTurns = options.longConversationTurns;
    if (options.tokenInterval) local.backend.tokenInterval = *options.tokenInterval;
    // Its accounts and conversations stay in the home from run to run, as
    // a server's would: the next run signs in with what the app stored.
    local.backend.dataDirectory = home.root() / "devbackend";
    if (options.transcribingFeed) local.transcribe = devbackend::transcribeSpokenPrompt;
    auto servers = devbackend::startLocalServers(std::move(local));
    if (!servers) return servers.error();
    // A backend that cannot keep the home's state does not know its
    // accounts: the app would make a new one over the stored one.
    if (auto problem = servers->backend->stateProblem()) {
      return Error("zorb", problem->why + "; the development backend cannot serve this home's accounts");
    }
    RunningBackend announced{BackendOrigin{.scheme = "http", .host = "127.0.0.1", .port = servers->backend->port()},
                             servers->voiceURL()};
    if (auto said = announceRunningBackend(stateFolder, announced); !said) return said.error();
    run->announcedIn = stateFolder;
    voiceUrl = servers->voiceURL();
    app.imageFeedURL = servers->imageFeedURL();
    run->localBackend = std::move(servers->backend);
    run->localFeed = std::move(servers->feed);
    run->localVoice = std::move(servers->voice);
    run->localWeb = std::move(servers->web);
    // The companion calls' games find their dialogue service here unless
    // the settings name another.
    if (app.settings.companionService.empty()) app.settings.companionService = run->localWeb->baseURL();
    app.backend = root::ZorbAppOptions::Origin{"http://127.0.0.1", std::to_string(run->localBackend->port())};
    app.assetsServer = run->localWeb->baseURL();
    // The sources' site icons come from the development web server's
    // favicon service unless the environment names another.
    if (const char* icons = std::getenv("ZORB_FAVICON_ORIGIN"); !icons || !*icons) {
      app.settings.faviconOrigin = run->localWeb->baseURL();
    }
    if (options.accountsSite) app.accountsSite = run->localWeb->baseURL();
  }
  if (const char* feed = std::getenv("ZORB_IMAGE_FEED_URL"); feed && *feed) app.imageFeedURL = feed;
  // The development flag values (anonymous use, the sign-in screen's
  // banner and announcement, the age settings, companions, the toolbar's
  // presets and typeaheads, the replies' speech buttons), for a flag client
  // the environment gives none.
  app.flagClientKey = "development";
  app.flagBootstrap = home.root() / "development-flags.json";
  auto values = devbackend::programFlagValues(run->localWeb->baseURL(), voiceUrl, run->localBackend != nullptr);
  if (auto written = devbackend::writeFlagValues(app.flagBootstrap, std::move(values), options.flagValues); !written) {
    return written.error();
  }
  if (options.googleSignIn) app.googleSignIn = options.googleSignIn;
  app.appleSignIn = options.appleSignIn;
  app.webAuthentication = options.webAuthentication;
  auto made = root::ZorbApp::create(std::move(app));
  if (!made) return made.error();
  run->app = std::move(*made);
  // The app's own Google sheet, which the drivers answer.
  run->google = std::shared_ptr<googlesignin::FakeGoogleSignIn>(std::shared_ptr<void>(), &run->app->googleSignIn());
  return run;
}

ScreenLook lookOf(const LookOptions& options) {
  ScreenLook look;
  look.dark = options.dark;
  if (options.size) look.size = {options.size->first, options.size->second};
  return look;
}

int failJob(const std::string& job, const std::string& what) {
  TerminalText(personMessages()).print("zorb: " + job + ": " + what + "\n");
  return 1;
}

void runAppJob(JobStart& start, std::string job, AppRunOptions options, AppJobWork work) {
  if (!options.fonts) options.fonts = start.fonts;
  auto run = startAppRun(start.loop, start.home, start.defaults, std::move(options));
  if (!run) return start.done(failJob(job, run.error().describe()));
  runtime::spawnDetached(start.loop, [](std::unique_ptr<AppRun> run, AppJobWork work,
                                  std::function<void(int)> done) -> runtime::Task<void> {
    // Named first: g++ 12 mishandles temporaries in an awaited expression.
    runtime::Task<int> ran = work(*run);
    const int status = co_await std::move(ran);
    std::fflush(stdout);
    // The app goes before the job's work (and what it holds) does.
    run.reset();
    work = nullptr;
    done(status);
  }(std::move(*run), std::move(work), std::move(start.done)));
}

}  // namespace zorb::tools
