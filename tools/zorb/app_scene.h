// A scene drawn from the assembled app: the app in a home of the scene's
// own (so each scene starts as a new user would), with its views on manual
// time, launched and signed in as a person would; each state is drawn from
// the app's shown windows in every look the scene was asked for, the app's
// look changed between them as a rotation or a change of the system's look
// does.
//
// Runs on the program's main loop, in the scene's tasks.
//
//   runAppScene(loop, std::move(scene), std::move(done), "messages", {},
//               [](AppRun& run, const SceneRun& scene) -> runtime::Task<Result<void>> {
//                 ...
//                 co_return co_await drawLooks(run, scene, "messages-edited");
//               });
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_stack_reach.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

struct SceneApp {
  std::unique_ptr<foundation::AppHome> home;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::unique_ptr<AppRun> run;

  ~SceneApp();
};

// A fresh home for the scene `name` below the program's temporary folder,
// with its settings (no app yet), so that every run starts as a new person
// would whatever the program's home holds.
Result<std::unique_ptr<SceneApp>> makeSceneHome(const SceneRun& scene, const std::string& name);

// The app of the scene `name` in a fresh home, launched and signed in as
// runAppScene says, on a device `device` sets up in the home first.
runtime::Task<Result<std::unique_ptr<SceneApp>>> startSceneApp(runtime::MainLoop& loop, const SceneRun& scene,
                                                                std::string name, AppRunOptions options,
                                                                bool signIn,
                                                                std::function<Result<void>(SceneApp&)> device = {});

// Gives the app `look` and lets its views settle there: the loop runs for
// a moment (throttled changes, their layout) and the views' clock moves on
// past their animations.
runtime::Task<void> showLook(AppRun& run, ScreenLook look);

// Draws state `state` (when wanted) in each of the scene's looks, then
// goes back to the first look.
runtime::Task<Result<void>> drawLooks(AppRun& run, const SceneRun& scene, std::string state);

// Draws the app's shown windows as each of `states` (one state the render
// review knows under several names) in each look of the scene, the views'
// clock moved `settle` seconds after each change of look while the loop
// stands still, so that every look shows the same moment; nothing when
// none of `states` is wanted. The app stays in the scene's last look.
Result<void> drawMoment(AppRun& run, const SceneRun& scene, std::initializer_list<std::string> states,
                        double settle);

// Runs a scene's states: starts the app for the scene `name` in the first
// look of `scene` (a fresh home below the program's temporary folder),
// launches it and, unless `signIn` is false, signs in (taps "Skip" on the
// sign-in screen); runs `states` on it, ends the app and calls `done` with
// the outcome ("the NAME scene failed: ..." on an error). `options` gives
// the backend's seeds, pace and flag values; its look, fonts, backend and
// time are the scene's.
using SceneStates = std::function<runtime::Task<Result<void>>(AppRun& run, const SceneRun& scene)>;
void runAppScene(runtime::MainLoop& loop, SceneRun scene, SceneDone done, std::string name, AppRunOptions options,
                 SceneStates states, bool signIn = true);

}  // namespace zorb::tools
