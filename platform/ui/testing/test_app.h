// TestApp: a headless screen for tests and tools: a window of a given size,
// safe area and traits on a manual timeline, with the reference text
// measurer unless another is given; finding views (by type, identifier,
// text or accessibility label), their frames in the window and whether a
// person could see them; taps, long presses, drags, pinches and typing
// through the window's touch and keyboard simulation; and a textual dump
// of the tree.
//
// Lives on the test's thread, which it binds as the UI thread. Owns the
// window and the clock; given a main loop, the window runs on that loop's
// (virtual) clock instead, so views and publishers with time share one
// clock, and moving time steps the loop.
//
//   TestApp app;                       // 390 x 844, safe area 47 / 34
//   app.setRoot(VStack({Text("Hi"), Button("Go", go)}));
//   app.tap(app.find(byText("Go")));
//   app.advance(0.3);
//   std::cout << app.dump();
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/text/reference_text_measurer.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::runtime {
class MainLoop;
}

namespace zorb::ui {

class MainLoopTimeline;

struct TestAppOptions {
  Size screen{390, 844};
  EdgeInsets safeArea{47, 0, 34, 0};
  TraitCollection traits = TraitCollection::phone();
  // Null: the reference metric.
  const TextMeasurer* measurer = nullptr;
  // Null: the app's own manual clock. Otherwise the loop (on a virtual
  // clock) that moves time; it must outlive the app.
  runtime::MainLoop* loop = nullptr;
};

class TestApp {
 public:
  explicit TestApp(TestAppOptions options = {});
  ~TestApp();

  Window& window() { return *window_; }
  // The manual clock; unused when the app runs on a main loop.
  ManualTimeline& clock() { return clock_; }

  void setRoot(std::shared_ptr<ViewController> controller);
  // A declarative root in a hosting controller.
  HostingController& setRoot(Node node);
  // Lays out what needs it.
  void layout();
  // Moves time (running timers and re-evaluations), laying out after.
  void advance(double seconds);
  void runUntilIdle();

  // Depth-first in drawing order; `root` null means the window.
  std::vector<View*> findAll(const ViewQuery& q, const View* root = nullptr) const;
  // The first match, or null.
  View* find(const ViewQuery& q, const View* root = nullptr) const;
  Rect frameInWindow(const View& v) const;
  // In this window, not hidden or transparent itself or above, and at least
  // partly inside the window, every clipping ancestor and every mask's frame.
  bool isVisible(const View& v) const;

  // Touches at the centre of `v` (or a point in window coordinates). A tap
  // answers whether the hit view was `v` or inside it.
  bool tap(const View& v);
  void tap(Point p);
  void longPress(const View& v, double seconds = 0.6);
  // Moves one finger by `translation` over `seconds` in 60 steps a second.
  void drag(Point from, Point translation, double seconds = 0.25);
  void drag(const View& v, Point translation, double seconds = 0.25);
  // Two fingers spread (scale > 1) or close around the centre of `v`.
  void pinch(const View& v, double scale, double seconds = 0.25);
  // Types into the first responder, one character at a time; false when
  // nothing takes text.
  bool type(const std::string& text);

  // One line per view: indentation, class, frame, and what it shows.
  std::string dump(const View* root = nullptr) const;

 private:
  void step(double seconds);
  ManualTimeline clock_;
  runtime::MainLoop* loop_ = nullptr;
  std::unique_ptr<MainLoopTimeline> loopTimeline_;
  ReferenceTextMeasurer reference_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> root_;
  std::unique_ptr<WindowDriver> driver_;
};

}  // namespace zorb::ui
