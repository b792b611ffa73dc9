/*
 * Turns four shell inputs into one screen state and measures how long each state lasts. report()
 * compares the clock with the time stored by the previous call, describes the interval just ended,
 * then stores the new state and time for the next call. The constructor stores the creation time
 * with a backgrounded state, so the first report() only starts a measurement.
 */
#include "app/shell/main/app_screen_state_reporter.h"

#include <charconv>
#include <chrono>

#include "platform/foundation/json_document.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell {

using models::AppScreenState;
using appui::SidebarLayout;

AppScreenState appScreenState(SidebarLayout layout, bool voicePresented, bool sceneActive, bool gridPresented) {
  if (!sceneActive) return AppScreenState::backgrounded;
  switch (layout) {
    case SidebarLayout::none: return voicePresented ? AppScreenState::mainVoice : AppScreenState::mainChat;
    case SidebarLayout::left: return AppScreenState::leftSidebar;
    case SidebarLayout::lumora: return AppScreenState::lumora;
    case SidebarLayout::companions:
      // The grid wins over a call: with gridPresented and voicePresented both true the result is
      // companionsGrid.
      if (gridPresented) return AppScreenState::companionsGrid;
      return voicePresented ? AppScreenState::companionCall : AppScreenState::companionChat;
  }
  return AppScreenState::mainChat;
}

namespace {

// The shortest text that reads back as `value`, always with a fraction
// ("12.5", "3.0").
std::string decimalText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0.0";
  std::string text(buffer, end);
  // to_chars writes 3.0 as "3", which gains ".0" here; "12.5" and "1e-07" already hold '.' or 'e',
  // and the 'n' leaves "inf" and "nan" alone.
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

AppScreenStateReporter::AppScreenStateReporter(const runtime::Clock& clock, Log log, Event event)
    : clock_(clock), log_(std::move(log)), event_(std::move(event)), previousDate_(clock.now()) {}

void AppScreenStateReporter::report(AppScreenState next) {
  ZORB_ASSERT_UI_THREAD();
  const auto now = clock_.now();
  const double elapsed = std::chrono::duration<double>(now - previousDate_).count();
  if (previous_ != AppScreenState::backgrounded) {
    const std::string previousName(models::rawValue(previous_));
    const std::string nextName(models::rawValue(next));
    if (log_) {
      log_("Spent " + decimalText(elapsed) + " in " + previousName + ". Next screen: " + nextName,
           telemetry::LogLevel::important);
    }
    if (event_) {
      event_("app_screen_state",
             foundation::Json{{"screen", previousName}, {"timeElapsed", elapsed}, {"nextScreen", nextName}});
    }
  }
  // Both fields move on even when nothing was reported, so background time is dropped instead of
  // being added to the next screen.
  previous_ = next;
  previousDate_ = now;
}

}  // namespace zorb::shell
