#include "platform/ui/declarative/timeline_view.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"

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

}  // namespace
}  // namespace zorb::ui::declarative_tests
