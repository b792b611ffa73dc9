/*
 * Builds a throwaway app for one scene, brings it into a look and hands its visible windows to the
 * scene to be drawn. runAppScene spawns a task on the loop; the task awaits startSceneApp, which
 * makes the home, launches the run and may sign in, and then gives the run to the caller's states,
 * which can draw through drawLooks or drawMoment. SceneApp owns home, settings and run together,
 * so dropping it, on an early error too, ends the app and deletes its folder.
 */
#include "tools/zorb/app_scene.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/runtime/task_handle.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

SceneApp::~SceneApp() {
  // The app before the settings and home it keeps using; the home goes
  // with the scene.
  run.reset();
  defaults.reset();
  std::error_code ec;
  // `home` is null when makeSceneHome could not open one. The error code keeps a failed removal
  // from throwing out of the destructor.
  if (home) std::filesystem::remove_all(home->root(), ec);
}

Result<std::unique_ptr<SceneApp>> makeSceneHome(const SceneRun& scene, const std::string& name) {
  auto app = std::make_unique<SceneApp>();
  // One folder a process: two programs drawing the same scene on one home
  // keep out of each other's files.
  const std::filesystem::path root = scene.home->temporary() / "scenes" / (name + "-" + std::to_string(::getpid()));
  std::error_code ec;
  // A folder left by an earlier process with the same number, or by an earlier scene of this name,
  // would bring its old settings in.
  std::filesystem::remove_all(root, ec);
  auto home = foundation::AppHome::open(root);
  if (!home) return home.error();
  // From here the SceneApp owns the home, so a failure to open the settings below removes the
  // folder as well.
  app->home = std::make_unique<foundation::AppHome>(std::move(*home));
  foundation::UserDefaultsOptions settings;
  settings.onError = [](const Error& error) { std::fprintf(personMessages(), "zorb: settings: %s\n", error.describe().c_str()); };
  auto defaults = foundation::UserDefaults::open(app->home->documents() / "settings.json", settings);
  if (!defaults) return defaults.error();
  app->defaults = std::move(*defaults);
  return app;
}

runtime::Task<Result<std::unique_ptr<SceneApp>>> startSceneApp(runtime::MainLoop& loop, const SceneRun& scene,
                                                                std::string name, AppRunOptions options,
                                                                bool signIn,
                                                                std::function<Result<void>(SceneApp&)> device) {
  auto made = makeSceneHome(scene, name);
  if (!made) co_return made.error();
  std::unique_ptr<SceneApp> app = std::move(*made);
  if (device) {
    if (auto set = device(*app); !set) co_return set.error();
  }
  // These replace whatever the caller put in `options`; front() needs a scene with at least one
  // look.
  options.backend = scene.backend;
  options.look = scene.looks.front();
  options.fonts = scene.fonts;
  options.manualTime = true;
  // Home and settings lie on the heap, so the references given here hold while the SceneApp's
  // pointer moves on to the caller.
  auto run = startAppRun(loop, *app->home, *app->defaults, std::move(options));
  if (!run) co_return run.error();
  app->run = std::move(*run);
  app->run->launch();
  if (!signIn) co_return app;
  // A step of the drawing: the session is no line of the job's output.
  auto signedIn = co_await signInAsAPersonWould(*app->run, false);
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected) co_return Error("zorb", "the server rejected the new session");
  co_return app;
}

runtime::Task<void> showLook(AppRun& run, ScreenLook look) {
  setLook(run, look);
  // The condition is never true, so this just lets the loop run for 300 ms. The steps below then
  // move the views' clock by 12 x 0.25 = 3 seconds.
  co_await run.waitUntil([] { return false; }, std::chrono::milliseconds(300));
  // Rotations, changes of look and text coming in animate; a picture waits
  // for their end.
  for (int step = 0; step < 12; ++step) run.settle(0.25);
}

runtime::Task<Result<void>> drawLooks(AppRun& run, const SceneRun& scene, std::string state) {
  if (!scene.wants(state)) co_return Result<void>();
  Result<void> written;
  // A failed drawing ends the loop, but the way back to the first look is still taken.
  for (std::size_t i = 0; i < scene.looks.size() && written; ++i) {
    co_await showLook(run, scene.looks[i]);
    written = scene.drawLayers(state, i, run.app->windows().visibleWindows());
  }
  if (scene.looks.size() > 1) co_await showLook(run, scene.looks.front());
  co_return written;
}

Result<void> drawMoment(AppRun& run, const SceneRun& scene, std::initializer_list<std::string> states,
                        double settle) {
  // Asked first, so that an unwanted moment leaves the app's look and clock untouched.
  bool wanted = false;
  for (const std::string& state : states) wanted = wanted || scene.wants(state);
  if (!wanted) return {};
  for (std::size_t look = 0; look < scene.looks.size(); ++look) {
    setLook(run, scene.looks[look]);
    run.settle(settle);
    for (const std::string& state : states) {
      if (!scene.wants(state)) continue;
      if (auto drawn = scene.drawLayers(state, look, run.app->windows().visibleWindows()); !drawn) return drawn.error();
    }
  }
  return {};
}

void runAppScene(runtime::MainLoop& loop, SceneRun scene, SceneDone done, std::string name, AppRunOptions options,
                 SceneStates states, bool signIn) {
  // The lambda captures nothing: a coroutine's parameters live in its frame, while captures would
  // go with the lambda object at the end of this statement.
  runtime::spawnDetached(loop, [](runtime::MainLoop& loop, SceneRun scene, SceneDone done, std::string name,
                                  AppRunOptions options, SceneStates states, bool signIn) -> runtime::Task<void> {
    Result<void> result;
    {
      // The inner block ends the app and removes its home before `done` is called. `name` is
      // copied, as the error message below still needs it.
      auto app = co_await startSceneApp(loop, scene, name, std::move(options), signIn);
      if (app) {
        result = co_await states(*(*app)->run, scene);
      } else {
        result = app.error();
      }
    }
    if (!result) result = Error("zorb", "the " + name + " scene failed: " + result.error().describe());
    done(std::move(result));
  }(loop, std::move(scene), std::move(done), std::move(name), std::move(options), std::move(states), signIn));
}

}  // namespace zorb::tools
