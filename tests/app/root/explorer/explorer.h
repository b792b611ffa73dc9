// The app explorer: drives one assembled app (the real ZorbApp against the
// development backend on loopback, its window stack, a person's hands, the
// views' manual clock) with random steps drawn from a seed, and checks after
// every step what a person relies on:
//  - "idle": once the app has settled, a second of rest draws, animates and
//    polls nothing: no timer of the views' clock fires, no view changes its
//    geometry, alpha, transform or colour, no window's layout is asked for,
//    and the main loop serves no job (`RestProbe`; the desktop window's own
//    frame count can stand in for it). Views that animate for as long as
//    they show are listed with why (`animatesByDesign`). Settled means
//    also that no one-shot job is pending soon: a job of the main loop or
//    a timer of the views' clock due within 2 s (a throttle, a debounce, a
//    pause) is run first, both clocks skipped ahead to it as rest would
//    bring it (the main loop runs on a clock of real time that skips,
//    `SkippingClock`), while one that is pending again each time (a poll,
//    a repeating timer) keeps the app from resting; at rest, what falls
//    due within 10 s is run too, so that a slower poll, which would wake
//    the sleeping loop again and again, is seen (a job that input from
//    outside the loop arms again, pictures still arriving, is none). A
//    reply on its way, its loading view shown, is waited for. A restless
//    app names where its timers were scheduled from;
//  - "hittable": every view that is shown, uncovered (nothing drawn over the
//    centre of what shows of it, nor on both sides of that at most a
//    fingertip apart) and declares it takes touches (an enabled control, an
//    enabled gesture recogniser) gets the touch at the centre of what shows
//    of it: of the part inside the window and its clipping views, and
//    beside what is drawn in front of it across it (a translucent bar);
//    while the system shows an alert or a menu, nothing under it takes
//    touches;
//  - "pager": the main screen's pager rests on a page, and each main page
//    is as wide as the window;
//  - "typing": every character typed into the focused field arrives in it,
//    in order;
//  - "sent": after Send the sent message is in the conversation and on its
//    transcript, or, sent while the transcript was away from its end (it
//    then stays where it is), the jump-down button shows;
//  - "opened": the selected conversation holds one whole branch of what
//    the backend stores (from its first turn to a turn nothing follows),
//    and while the sidebar shows it lists every conversation the backend
//    lists (down to as many as it has received);
//  - "layout": the layout audit finds nothing outside its allowed list;
//  - "memory": in long runs, peak resident memory at the end stays within
//    1.2 times its figure after the first 500 steps.
// A crash or abort ends the process (a sanitizer build finds the rest);
// each step is written to explorer-steps-seed-S.jsonl before it runs, so
// the file replays up to the crash.
//
// The system's own choosers (files, photos) are closed before each step, as
// a person closes them: headless they draw nothing to tap.
// Taps, drags and the wheel go through the pointer router the desktop
// window uses (platform/ui/render/pointer_router.h): while an alert or a
// menu shows, they reach no view under it, and most steps answer it.
// Left out of the random taps: signing out or deleting, the microphone,
// calls and voice, and the camera (see `excludedTap`).
//
// Steps are recorded as data (a tap's point and what it aimed at, a text, a
// drag's start and travel), so a run replays from its record. A failing run
// prints its seed and its steps shrunk by delta debugging: replays on a fresh
// app with steps left out, keeping each removal that still fails the same
// way, within a time bound.
//
// Known faults, reported and waiting for their fixes, are listed in
// `knownFaults()` (explorer.cpp), one line each with its reason: a failure
// they match is counted and printed, not failed on.
//
//   build/tests/app/root/app_explorer --seed 7 --steps 5000
//   build/tests/app/root/app_explorer --replay steps.jsonl
//   build/tests/app/root/app_explorer --seed 7 --steps 300 --all-faults  (known faults fail too)
//   build/tests/app/root/app_explorer --seed 7 --steps 5000 --memory-every 250
//
// Main loop of the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/point.h"

namespace zorb::runtime {
class MainLoop;
}
namespace zorb::ui {
class Timeline;
class View;
class WindowStack;
}

namespace zorb::root::explorer {

// `answer`: while the system shows an alert or a menu, the tap a person
// makes on it (a button, a row, or outside the menu to close it); a tap
// anywhere else reaches nothing under it.
enum class StepKind { tap, type, returnKey, drag, wheel, prompt, resize, appearance, settle, answer };

// One step as data: enough to do it again on a fresh app.
struct Step {
  StepKind kind = StepKind::settle;
  // tap, answer, drag, wheel: the point in window coordinates.
  double x = 0;
  double y = 0;
  // drag, wheel: the travel.
  double dx = 0;
  double dy = 0;
  // type, prompt: the text. tap, answer: what the point aimed at, for people.
  std::string text;
  // resize: tablet; appearance: dark.
  bool flag = false;
};

// One line of JSON, and back; nothing when the line is no step.
std::string describe(const Step& step);
std::optional<Step> parseStep(const std::string& line);

// A broken invariant: its name (as in the list above) and what broke.
struct Failure {
  std::string invariant;
  std::string message;
};

struct RunOptions {
  std::uint32_t seed = 1;
  int steps = 200;
  // Shrinking a failure: the longest it may take, in seconds.
  double shrinkSeconds = 240;
  // Prints each step and the rest figures as it goes.
  bool verbose = false;
  // Every this many steps, prints resident memory and the heap's bytes in
  // use and free (0: never).
  int memoryEvery = 0;
};

struct RunResult {
  // Steps done; on a failure, up to and with the failing one.
  std::vector<Step> steps;
  std::optional<Failure> failure;
  // Known faults met, one line each.
  std::vector<std::string> known;
  double seconds = 0;
  long peakKilobytesAt500 = 0;
  long peakKilobytesAtEnd = 0;
};

// The app as the explorer drives it, for the explorer's own tests: started
// and signed in, then, after whatever a test posts on its main loop or its
// views' clock, judged at rest as after a step.
//
//   ExploredApp app;
//   ASSERT_TRUE(app.start());
//   auto poll = app.loop().scheduleTimer(500ms, true, [] {});
//   EXPECT_TRUE(app.checkIdle());  // the poll keeps it from resting
class ExploredApp {
 public:
  ExploredApp();
  ~ExploredApp();
  // Whether the app reached its main screen and rested there.
  bool start();
  runtime::MainLoop& loop();
  ui::Timeline& timeline();
  ui::WindowStack& windows();
  // Taps the view showing `text` once it shows, as a person would, and
  // waits for the app to rest; whether both happened.
  bool tap(const std::string& text);
  // The same for the view labelled `label` (a button drawn as an icon).
  bool tapLabelled(const std::string& label);
  // The window point at the centre of the view identified as `identifier`
  // that a touch there reaches, when one shows.
  std::optional<ui::Point> centreOf(const std::string& identifier);
  // The "idle" invariant's failure, or nothing when the app rests.
  std::optional<Failure> checkIdle();
  // Does `step` as a run does and checks the invariants after it: the
  // first broken one that no known fault matches (those are counted in
  // `known`, and the step's other checks go on).
  std::optional<Failure> run(const Step& step);
  const std::vector<std::string>& known() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The "hittable" invariant over the shown windows of `stack`: the first view
// that shows uncovered and takes touches but does not get a touch at the
// centre of what shows of it, with `explain` (when given) telling what the
// touch meets.
// Uncovered means that the branch the touch goes to draws nothing at the
// centre, nor on both sides of it at most a fingertip (16 points) apart: a
// finger in such a gap lands on what the branch draws beside it.
std::optional<Failure> hittableFailure(ui::WindowStack& stack,
                                       const std::function<std::string(const ui::View&, ui::Point)>& explain = {});

// Whether failures the known faults match pass (true unless told).
extern bool knownFaultsAllowed;

// A run of `options.steps` random steps from `options.seed`.
RunResult explore(const RunOptions& options);
// The recorded steps again on a fresh app, checking after each.
RunResult replay(const std::vector<Step>& steps, bool verbose = false);
// The shortest sublist of `steps` found within `seconds` that still fails
// `invariant`.
std::vector<Step> shrink(std::vector<Step> steps, const std::string& invariant, double seconds);

}  // namespace zorb::root::explorer
