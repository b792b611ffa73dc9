/*
 * Checks how one screen state is chosen from page, voice, scene and grid, and how a series of
 * states becomes reports of time spent. A report closes the screen named by the one before it, so
 * the order of clock steps and report() calls is the real input of the second test. A virtual
 * clock makes the times exact.
 */
#include "app/shell/main/app_screen_state_reporter.h"
#include "app/shell/main/sidebars_manager.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"

namespace zorb::shell {
namespace {

using models::AppScreenState;
using appui::SidebarLayout;

TEST(AppScreenStateTest, DerivedFromPageVoiceSceneAndGrid) {
  // The rows fix an order of precedence. An inactive scene wins over everything, then the page
  // decides. Voice matters on the plain and companions pages, and the grid only on the companions
  // page, where it wins over a call.
  const struct {
    SidebarLayout layout;
    bool voice, active, grid;
    AppScreenState expected;
  } cases[] = {
      {SidebarLayout::none, false, true, false, AppScreenState::mainChat},
      {SidebarLayout::none, true, true, false, AppScreenState::mainVoice},
      {SidebarLayout::none, true, true, true, AppScreenState::mainVoice},
      {SidebarLayout::left, true, true, true, AppScreenState::leftSidebar},
      {SidebarLayout::lumora, true, true, false, AppScreenState::lumora},
      {SidebarLayout::companions, true, true, true, AppScreenState::companionsGrid},
      {SidebarLayout::companions, true, true, false, AppScreenState::companionCall},
      {SidebarLayout::companions, false, true, false, AppScreenState::companionChat},
      {SidebarLayout::lumora, false, false, false, AppScreenState::backgrounded},
      {SidebarLayout::companions, true, false, true, AppScreenState::backgrounded},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appScreenState(c.layout, c.voice, c.active, c.grid), c.expected)
        << layoutName(c.layout) << " voice " << c.voice << " active " << c.active << " grid " << c.grid;
  }
  EXPECT_FALSE(models::appScreenStateFromRawValue(""));
  EXPECT_EQ(models::appScreenStateFromRawValue("companion_chat"), AppScreenState::companionChat);
}

// The log line and the analytics event of a report are kept apart, since both are checked.
struct Reports {
  std::vector<std::string> lines;
  std::vector<foundation::Json> events;
};

TEST(AppScreenStateReporterTest, ReportsTimeOnEachScreenButNeverTheBackground) {
  runtime::VirtualClock clock;
  Reports r;
  AppScreenStateReporter reporter(
      clock, [&](std::string_view line, telemetry::LogLevel level) {
        EXPECT_EQ(level, telemetry::LogLevel::important);
        r.lines.emplace_back(line);
      },
      [&](const std::string& name, const foundation::Json& properties) {
        EXPECT_EQ(name, "app_screen_state");
        r.events.push_back(properties);
      });
  // These three seconds come before the first report and must not be counted: main_chat is later
  // given 12.5 s, not 15.5.
  clock.advance(std::chrono::seconds(3));
  reporter.report(AppScreenState::mainChat);  // launch: only the start is recorded
  EXPECT_TRUE(r.events.empty());
  clock.advance(std::chrono::milliseconds(12500));
  reporter.report(AppScreenState::leftSidebar);
  ASSERT_EQ(r.lines, std::vector<std::string>{"Spent 12.5 in main_chat. Next screen: left_sidebar"});
  EXPECT_EQ(r.events.back(), (foundation::Json{{"screen", "main_chat"}, {"timeElapsed", 12.5}, {"nextScreen", "left_sidebar"}}));
  // Voice presented over the sidebar: the same state, still one report.
  clock.advance(std::chrono::seconds(2));
  // Reporting an unchanged state still closes the running stretch and starts a new one, hence a
  // line from left_sidebar to itself.
  reporter.report(AppScreenState::leftSidebar);
  EXPECT_EQ(r.lines.back(), "Spent 2.0 in left_sidebar. Next screen: left_sidebar");
  // No time has passed since the last report, yet leaving for the background is reported, as the
  // third event. The 600 s that follow belong to the background and are dropped, so the count
  // stays at three.
  reporter.report(AppScreenState::backgrounded);
  clock.advance(std::chrono::seconds(600));
  reporter.report(AppScreenState::lumora);  // back from the background: nothing reported
  EXPECT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events.back()["nextScreen"], "backgrounded");
}

}  // namespace
}  // namespace zorb::shell
