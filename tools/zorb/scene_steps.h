// Scenes drawn from the assembled app as short lists of what a person does:
// each shot is a list of steps (sign in, open the sidebar, tap "Settings",
// draw), run in order on an app of its own, started in a fresh home as a
// new person's (runAppScene); a shot runs only when one of the screens it
// draws is wanted, and until the last of those is drawn.
//
//   stepScene("settings", {.flagValues = kFlags}, {
//       {openSidebar(), tapShown(ui::byId("sidebar-settings"), "the sidebar's Settings"),
//        awaitShown(ui::byId("settings.section:General"), "the settings"), draw("settings-list")},
//   });
//
// Runs on the program's main loop, in the scene's tasks.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

using StepAction = std::function<runtime::Task<Result<void>>(AppRun& run, const SceneRun& scene)>;

struct SceneApp;
// What the device holds before the app starts, set up in its fresh home.
using DeviceSetup = std::function<Result<void>(SceneApp& app)>;

struct SceneStep {
  // The screen the step draws; empty for a step that only acts.
  std::string draws;
  StepAction act;
  // A shot's steps with a setup run it before its app starts.
  DeviceSetup device;
};

using SceneShot = std::vector<SceneStep>;

struct StepSceneOptions {
  // Whether each app starts signed in (taps "Skip" on the sign-in screen).
  bool signIn = true;
};

// A scene of `shots`, each on an app started with `options`: its screens
// are the shots' drawn states, in order.
ScreenScene stepScene(std::string name, AppRunOptions options, std::vector<SceneShot> shots,
                      StepSceneOptions scene = {});

// Any other thing a person does, said in a function of the scene's own.
SceneStep act(StepAction action);
// As act, for a thing done at once, without waiting on the app.
SceneStep actNow(std::function<Result<void>(AppRun& run, const SceneRun& scene)> action);
// The device as `setup` leaves it before the app starts.
SceneStep onDevice(DeviceSetup setup);
// The app was opened `count` times on the device before (its third
// opening on shows what the first ones do not).
SceneStep openedBefore(int count);

// Draws the app's shown windows as `state` in every look (drawLooks).
SceneStep draw(std::string state);

// Signs in with Google from the top bar as `account` (a fresh scene has
// skipped the sign-in screen).
SceneStep signInWithGoogle(std::string account);
SceneStep openSidebar();
// The top bar's new-conversation button.
SceneStep newConversation();
// Types `prompt` into the composer and taps Send.
SceneStep send(std::string prompt);
// As send, with PROMPT from the command line when there is one.
SceneStep sendScenePrompt(std::string otherwise);
// Taps the top bar's tab titled `title` and lets its page come in.
SceneStep tapTab(std::string title);
// Waits until the selected conversation's reply has finished, or failed.
SceneStep awaitReply(std::chrono::milliseconds limit = std::chrono::seconds(60));

// Taps the first view matching `query` once it shows (`what` names it in
// the error when it does not).
SceneStep tapShown(ui::ViewQuery query, std::string what);
// Taps the button titled `title`, scrolled to when it lies outside its list.
SceneStep tapTitled(std::string title);
// Waits until a view matching `query` shows (`shown` false: no longer shows).
SceneStep awaitShown(ui::ViewQuery query, std::string what, bool shown = true);
// Types `text` into the field matching `field`.
SceneStep typeInto(ui::ViewQuery field, std::string text);
// Drags the topmost sheet away and waits until `gone` no longer shows.
SceneStep dragSheetAway(ui::ViewQuery gone, std::string what);
// Once the alert titled `title` is up, types `text` into its field (none
// for an alert without one) and chooses its action `action`.
SceneStep answerAlert(std::string title, std::string text, std::string action);
// Lets the app's views settle for `seconds` of their clock.
SceneStep settle(double seconds);

// The development backend answers the next `count` calls of `procedure`
// with the fault text `fault` ("status:8:...", "stall", call_plan.h): the
// way to a server's error without a marker in the person's own text.
SceneStep faultNextCalls(std::string procedure, std::string fault, int count = 1);
// The development backend answers the next prompt as if it held `markers`,
// which the person's text on screen does not show.
SceneStep markNextTurn(std::string markers);

}  // namespace zorb::tools
