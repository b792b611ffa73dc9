#include "platform/ui/declarative/timeline_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

std::string seconds(double t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", t);
  return buf;
}

TEST(TimelineViewTest, ContentFollowsTheWindowsTimeAndStopsWhenRemoved) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  TestApp app({.loop = &loop});
  auto& host = app.setRoot(TimelineView([](double now) { return Text(seconds(now)); }));
  app.advance(0.5);
  EXPECT_NE(app.find(byText("0.5")), nullptr) << app.dump();
  app.advance(1);
  EXPECT_NE(app.find(byText("1.5")), nullptr);

  host.setRoot(Text("still"));
  app.advance(0.1);
  EXPECT_EQ(loop.pendingCount(), 0u);  // no frames left running
}

// A drawing that says it rests draws no frames until the view around it
// changes, and then goes on from the window's time.
TEST(TimelineViewTest, FramesRestWhileTheDrawingSaysItRestsAndGoOnWhenTheViewAroundItChanges) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  TestApp app({.loop = &loop});
  State<double> until;
  app.setRoot(Component([&until](BuildContext& ctx) {
    until = ctx.state<double>(1);
    const double end = until.get();
    return TimelineView([end](double now) { return Text(seconds(std::min(now, end))); }, 60,
                        [end](double now) { return now < end; });
  }));
  app.advance(0.5);
  EXPECT_NE(app.find(byText("0.5")), nullptr) << app.dump();
  app.advance(0.6);
  EXPECT_NE(app.find(byText("1.0")), nullptr) << app.dump();
  EXPECT_EQ(loop.pendingCount(), 0u) << "frames asked for while the drawing rests";
  until.set(3);
  app.advance(0.4);
  EXPECT_NE(app.find(byText("1.5")), nullptr) << "the frames did not go on\n" << app.dump();
}

// Out of sight (moved out of the window, or see-through) the view draws no
// frames and the loop rests; back in sight its frames go on at the
// window's next layout.
TEST(TimelineViewTest, FramesRestWhileNothingShowsTheViewAndGoOnWhenItShowsAgain) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  TestApp app({.loop = &loop});
  View& host = app.setRoot(TimelineView([](double now) { return Text(seconds(now)); })).hostingView();
  const Rect shown = host.frame();
  app.advance(0.5);
  ASSERT_NE(app.find(byText("0.5")), nullptr) << app.dump();

  struct Hiding {
    const char* how;
    std::function<void()> hide, show;
  };
  const std::vector<Hiding> hidings = {
      {"moved out of the window", [&] { host.setFrame(shown.offsetBy(shown.width() + 10, 0)); },
       [&] { host.setFrame(shown); }},
      {"see-through", [&] { host.setAlpha(0); }, [&] { host.setAlpha(1); }},
      {"hidden", [&] { host.setHidden(true); }, [&] { host.setHidden(false); }},
  };
  double now = 0.5;
  for (const Hiding& hiding : hidings) {
    SCOPED_TRACE(hiding.how);
    hiding.hide();
    app.advance(0.1);
    now += 0.1;
    EXPECT_EQ(loop.pendingCount(), 0u) << "frames drawn while nothing shows the view";
    app.advance(1);
    now += 1;
    hiding.show();
    app.layout();
    app.advance(0.2);
    now += 0.2;
    EXPECT_NE(app.find(byText(seconds(now))), nullptr) << "the frames did not go on\n" << app.dump();
  }
}

// Faded out by an opacity around it while the rest of its hosting view
// shows (a glow behind a finished card), it draws no frames either, and
// goes on once the opacity brings it back.
TEST(TimelineViewTest, FramesRestWhileAnOpacityAroundItHidesItInAShownHost) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  TestApp app({.loop = &loop});
  auto faded = [](double opacity) {
    return VStack({Text("beside"), TimelineView([](double now) { return Text(seconds(now)); }).opacity(opacity)});
  };
  auto& host = app.setRoot(faded(1));
  app.advance(0.5);
  ASSERT_NE(app.find(byText("0.5")), nullptr) << app.dump();

  host.setRoot(faded(0));
  app.layout();
  app.advance(0.1);
  EXPECT_EQ(loop.pendingCount(), 0u) << "frames drawn while the opacity hides the view";
  app.advance(1);
  ASSERT_NE(app.find(byText("beside")), nullptr);

  host.setRoot(faded(1));
  app.layout();
  app.advance(0.2);
  EXPECT_NE(app.find(byText("1.8")), nullptr) << "the frames did not go on\n" << app.dump();
}

// An opaque screen drawn over the window's views (after them, or before
// them at a higher z position) hides the view: no frames while it lies
// there, and they go on once it has gone. One drawn under the view hides
// nothing.
TEST(TimelineViewTest, FramesRestWhileAnOpaqueScreenLiesOverTheView) {
  static const struct {
    const char* where;
    bool first;  // placed before the window's other subviews
    double z;
    bool hides;
  } cases[] = {
      {"drawn after it", false, 0, true},
      {"placed before it at a higher z", true, 1, true},
      {"drawn under it", true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    runtime::VirtualClock clock;
    runtime::MainLoop loop(clock);
    TestApp app({.loop = &loop});
    app.setRoot(TimelineView([](double now) { return Text(seconds(now)); }));
    app.advance(0.5);
    ASSERT_NE(app.find(byText("0.5")), nullptr) << app.dump();
    auto screen = std::make_shared<View>(app.window().bounds());
    screen->setBackgroundColor(Color::white());
    screen->layer().zPosition = c.z;
    if (c.first) {
      app.window().insertSubview(screen, 0);
    } else {
      app.window().addSubview(screen);
    }
    app.layout();
    app.advance(0.1);
    if (!c.hides) {
      EXPECT_NE(app.find(byText("0.6")), nullptr) << "a screen under the view stopped its frames\n" << app.dump();
      continue;
    }
    EXPECT_EQ(loop.pendingCount(), 0u) << "frames drawn while a screen covers the view";
    app.advance(1);
    screen->removeFromSuperview();
    app.layout();
    app.advance(0.2);
    EXPECT_NE(app.find(byText("1.8")), nullptr) << "the frames did not go on\n" << app.dump();
  }
}

// A link running while its view is seen asks, every frame, whether a view
// drawn after it covers the window: the asking changes no view's drawing,
// so the frame's sketch still takes every view but the one that moved as
// it was.
TEST(TimelineViewTest, LookingForACoverOverAViewChangesNoViewsDrawing) {
  ManualTimeline clock;
  auto window = Window::make({300, 300}, {}, clock);
  auto page = View::make({0, 0, 300, 300});
  auto ring = View::make({10, 10, 20, 20});
  auto below = View::make({0, 100, 300, 100});
  below->addSubview(View::make({0, 0, 50, 50}));
  auto top = View::make({0, 0, 300, 40});
  window->addSubview(page);
  page->addSubview(ring);
  page->addSubview(below);
  window->addSubview(top);
  const std::vector<View*> views{window.get(), page.get(), ring.get(), below.get(), below->subviews()[0].get(), top.get()};
  View::beginDrawingSketch();
  std::vector<std::uint64_t> before;
  for (View* v : views) before.push_back(v->drawingGeneration());
  EXPECT_FALSE(liesUnderACover(*ring));
  std::vector<std::uint64_t> after;
  for (View* v : views) after.push_back(v->drawingGeneration());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
