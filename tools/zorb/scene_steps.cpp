/*
 * Turns lists of steps into scenes that drive the app as a person would. stepScene collects the
 * names of the drawn states and returns a scene whose run spawns runStepScene; that awaits
 * runShots, which plays each shot holding a wanted screen on an app of its own, and answers done
 * with the result. The makers at the end only fill a SceneStep with a name to draw, an action to
 * await or a device setup. The first step that fails ends the scene, and the shots after it are
 * not played.
 */
#include "tools/zorb/scene_steps.h"

#include <utility>

#include "app/root/driver.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The steps' coroutines take what they need by value: a step's lambda is
// only the way to them. An awaited call's answer is kept in a local before
// it is tested: g++ 12 resumes a frame it has already left when the
// awaited call of an if's condition builds temporaries.

// What a person did, unless `done` came out false: then the error `what`.
runtime::Task<Result<void>> required(runtime::Task<bool> done, std::string what) {
  const bool came = co_await std::move(done);
  if (!came) co_return Error("zorb", what);
  co_return Result<void>();
}

// Waits either way, up to 15 seconds: with shown true for the view to appear, with false for it to
// go. The error's wording follows the same flag.
runtime::Task<Result<void>> whenShown(AppRun& run, ui::ViewQuery query, std::string what, bool shown) {
  return required(showsWithin(run, std::move(query), 15s, shown),
                  what + (shown ? " did not show" : " did not go away"));
}

// A sign-in can come through and still leave a session the server rejects; that is made an error
// here, so the step does not pass with it.
runtime::Task<Result<void>> signedInWithGoogle(AppRun& run, std::string account) {
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, std::move(account), /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected) co_return Error("zorb", "the server rejected the signed-in session");
  co_return Result<void>();
}

runtime::Task<Result<void>> replied(AppRun& run, std::chrono::milliseconds limit) {
  auto reply = co_await waitForReply(run, limit);
  if (!reply) co_return reply.error();
  // The reply's last views (its action bar, an error's block) come in.
  run.settle(1);
  co_return Result<void>();
}

// Fails when no sheet is presented as well as when the sheet refuses to be dismissed. An accepted
// dismissal is not yet the end: the step then waits until what `gone` finds no longer shows.
runtime::Task<Result<void>> draggedAway(AppRun& run, ui::ViewQuery gone, std::string what) {
  ui::ViewController* sheet = ui::topmostPresented(run.app->window().rootViewController());
  if (!sheet || !sheet->interactiveDismiss()) co_return Error("zorb", what + " cannot be dragged away");
  co_return co_await whenShown(run, std::move(gone), what, false);
}

runtime::Task<Result<void>> answered(AppRun& run, std::string title, std::string text, std::string action) {
  ui::SystemRecorder& system = run.app->window().system();
  std::optional<std::size_t> open;
  // Looks through the alerts anew each time it is asked, passing over dismissed ones. It goes on
  // to the end of the list, so of two open alerts with the same title the later one is answered.
  auto up = [&] {
    for (std::size_t i = 0; i < system.alerts.size(); ++i) {
      if (!system.alerts[i].dismissed && system.alerts[i].title == title) open = i;
    }
    return open.has_value();
  };
  const bool shown = co_await run.waitUntil(up, 10s);
  if (!shown) co_return Error("zorb", "no alert \"" + title + "\" came up");
  // Empty text skips the typing, for alerts that are answered by an action alone; otherwise the
  // text goes in before the action is chosen.
  if (!text.empty() && !system.typeInAlert(*open, 0, text)) co_return Error("zorb", "the alert \"" + title + "\" takes no text");
  if (!system.chooseAlertAction(*open, action)) co_return Error("zorb", "the alert \"" + title + "\" has no " + action);
  run.settle(0.5);
  co_return Result<void>();
}

runtime::Task<Result<void>> ready(Result<void> result) { co_return result; }

// Whether a step of `shot` from step `step` on draws a wanted screen.
bool drawsWantedFrom(const SceneRun& scene, const SceneShot& shot, std::size_t step) {
  for (; step < shot.size(); ++step) {
    if (!shot[step].draws.empty() && scene.wants(shot[step].draws)) return true;
  }
  return false;
}

// Each wanted shot on an app of its own, its steps until the last wanted
// screen is drawn.
runtime::Task<Result<void>> runShots(runtime::MainLoop& loop, const SceneRun& scene, std::string name,
                                     AppRunOptions options, StepSceneOptions start,
                                     const std::vector<SceneShot>& shots) {
  for (const SceneShot& shot : shots) {
    if (!drawsWantedFrom(scene, shot, 0)) continue;
    // Setups are gathered from the whole shot before its app starts, so an onDevice step works the
    // same wherever it stands in the shot. Only the order among the setups counts, and the first
    // that fails stops the rest.
    std::vector<DeviceSetup> setups;
    for (const SceneStep& step : shot) {
      if (step.device) setups.push_back(step.device);
    }
    auto device = [setups](SceneApp& app) -> Result<void> {
      for (const DeviceSetup& setup : setups) {
        if (auto set = setup(app); !set) return set;
      }
      return {};
    };
    auto app = co_await startSceneApp(loop, scene, name, options, start.signIn, device);
    if (!app) co_return app.error();
    // What is left of the shot is checked before each step. For open, draw a, type, draw b with
    // only a wanted, steps 0 and 1 run and step 2 finds nothing left to draw. With only b wanted
    // all four run, as a later screen builds on the earlier actions.
    for (std::size_t step = 0; step < shot.size() && drawsWantedFrom(scene, shot, step); ++step) {
      if (!shot[step].act) continue;
      if (auto done = co_await shot[step].act(*(*app)->run, scene); !done) co_return done;
    }
  }
  co_return Result<void>();
}

// Takes all but the loop by value because it runs detached and may go on after the scene's run
// function has returned. runShots can then borrow scene and shots, which this frame holds while it
// awaits.
runtime::Task<void> runStepScene(runtime::MainLoop& loop, SceneRun scene, SceneDone done, std::string name,
                                 AppRunOptions options, StepSceneOptions start,
                                 std::shared_ptr<const std::vector<SceneShot>> shots) {
  Result<void> result = co_await runShots(loop, scene, name, std::move(options), start, *shots);
  if (!result) result = Error("zorb", "the " + name + " scene failed: " + result.error().describe());
  done(std::move(result));
}

}  // namespace

ScreenScene stepScene(std::string name, AppRunOptions options, std::vector<SceneShot> shots, StepSceneOptions start) {
  // Gathered before shots is moved away below. The order of the steps becomes the order of the
  // scene's states, which the gallery's entries follow.
  std::vector<std::string> states;
  for (const SceneShot& shot : shots) {
    for (const SceneStep& step : shot) {
      if (!step.draws.empty()) states.push_back(step.draws);
    }
  }
  auto all = std::make_shared<const std::vector<SceneShot>>(std::move(shots));
  return {name, std::move(states), [name, options, all, start](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runtime::spawnDetached(loop, runStepScene(loop, std::move(run), std::move(done), name, options, start, all));
          }};
}

SceneStep act(StepAction action) { return {{}, std::move(action), {}}; }

// The action runs when the step's turn comes, not when the scene is put together; its result is
// then wrapped by ready, as a step has to return a task.
SceneStep actNow(std::function<Result<void>(AppRun& run, const SceneRun& scene)> action) {
  return act([action](AppRun& run, const SceneRun& scene) { return ready(action(run, scene)); });
}

SceneStep onDevice(DeviceSetup setup) { return {{}, {}, std::move(setup)}; }

SceneStep openedBefore(int count) {
  // The count the app keeps of its openings, as on a device it ran on
  // before.
  return onDevice([count](SceneApp& app) -> Result<void> {
    root::recordEarlierOpenings(*app.defaults, count);
    return {};
  });
}

// The name goes in twice: as draws, for the list of states and for deciding how far a shot must
// run, and into the action that draws it.
SceneStep draw(std::string state) {
  return {state, [state](AppRun& run, const SceneRun& scene) { return drawLooks(run, scene, state); }, {}};
}

SceneStep signInWithGoogle(std::string account) {
  return act([account](AppRun& run, const SceneRun&) { return signedInWithGoogle(run, account); });
}

SceneStep openSidebar() {
  return act([](AppRun& run, const SceneRun&) { return openSidebarAsAPersonWould(run); });
}

SceneStep newConversation() {
  return tapShown(ui::byAccessibilityLabel("New conversation"), "the top bar's new-conversation button");
}

SceneStep send(std::string prompt) {
  return act([prompt](AppRun& run, const SceneRun&) { return sendAsAPersonWould(run, prompt); });
}

SceneStep tapTab(std::string title) {
  return act([title](AppRun& run, const SceneRun&) {
    return required(tapTabAsAPersonWould(run, title), "the tab " + title + " is not there to tap");
  });
}

// The prompt is chosen when the step runs, since the scene's input is known only then: one from
// the command line wins, and `otherwise` is sent when that is empty.
SceneStep sendScenePrompt(std::string otherwise) {
  return act([otherwise](AppRun& run, const SceneRun& scene) {
    return sendAsAPersonWould(run, scene.prompt.empty() ? otherwise : scene.prompt);
  });
}

SceneStep awaitReply(std::chrono::milliseconds limit) {
  return act([limit](AppRun& run, const SceneRun&) { return replied(run, limit); });
}

// `what` begins the error's sentence, so it has to be a noun phrase: newConversation's gives "the
// top bar's new-conversation button does not show to be tapped".
SceneStep tapShown(ui::ViewQuery query, std::string what) {
  return act([query, what](AppRun& run, const SceneRun&) {
    return required(tapWhenShown(run, query, 10s), what + " does not show to be tapped");
  });
}

SceneStep tapTitled(std::string title) {
  return act([title](AppRun& run, const SceneRun&) {
    return required(tapButtonTitled(run, title, 10s), "no button titled \"" + title + "\" shows to be tapped");
  });
}

SceneStep awaitShown(ui::ViewQuery query, std::string what, bool shown) {
  return act([query, what, shown](AppRun& run, const SceneRun&) { return whenShown(run, query, what, shown); });
}

SceneStep typeInto(ui::ViewQuery field, std::string text) {
  return act([field, text](AppRun& run, const SceneRun&) {
    return required(typeIntoWhenShown(run, field, text, 10s), "no field took \"" + text + "\"");
  });
}

SceneStep dragSheetAway(ui::ViewQuery gone, std::string what) {
  return act([gone, what](AppRun& run, const SceneRun&) { return draggedAway(run, gone, what); });
}

SceneStep answerAlert(std::string title, std::string text, std::string action) {
  return act([title, text, action](AppRun& run, const SceneRun&) { return answered(run, title, text, action); });
}

SceneStep settle(double seconds) {
  return actNow([seconds](AppRun& run, const SceneRun&) {
    run.settle(seconds);
    return Result<void>();
  });
}

SceneStep faultNextCalls(std::string procedure, std::string fault, int count) {
  return actNow([procedure, fault, count](AppRun& run, const SceneRun&) -> Result<void> {
    // Without a backend in the program there is nothing to set the fault on, so the step fails
    // here instead of letting the scene go on and draw screens without it.
    if (!run.localBackend) return Error("zorb", "the scene's faults need the development backend in the program");
    if (!run.localBackend->faultNextCalls(procedure, count, fault)) return Error("zorb", "no fault: " + fault);
    return {};
  });
}

SceneStep markNextTurn(std::string markers) {
  return actNow([markers](AppRun& run, const SceneRun&) -> Result<void> {
    if (!run.localBackend) return Error("zorb", "the scene's markers need the development backend in the program");
    run.localBackend->markNextTurn(markers);
    return {};
  });
}

}  // namespace zorb::tools
