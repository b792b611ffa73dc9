// AppScreenStateReporter: names the screen of the main shell the user is on
// from four inputs (the shown page, voice presented, scene active, companions
// grid presented) and, for every new combination, reports how long the user
// stayed on the previous screen and where they went next: one log line and
// one "app_screen_state" event. Time spent in the background is never
// reported: the first state after launch or after returning opens a new
// measurement.
//
// Lives on the main loop; owned by the main view controller.
//
//   AppScreenStateReporter reporter(clock, log, event);
//   reporter.report(appScreenState(SidebarLayout::left, false, true, false));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/models/app_screen_state.h"
#include "app/telemetry/log_level.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/clock.h"

namespace zorb::shell {

// The screen for one combination of the inputs; the first matching rule
// wins: an inactive scene is backgrounded whatever the page.
models::AppScreenState appScreenState(appui::SidebarLayout layout, bool voicePresented, bool sceneActive,
                                      bool gridPresented);

class AppScreenStateReporter {
 public:
  using Log = std::function<void(std::string_view, telemetry::LogLevel)>;
  // Name and properties of an event for every destination.
  using Event = std::function<void(const std::string&, const foundation::Json&)>;

  AppScreenStateReporter(const runtime::Clock& clock, Log log, Event event);

  // Closes the running interval (reporting it unless it was spent in the
  // background) and opens one for `next`; also for an unchanged state.
  void report(models::AppScreenState next);

  models::AppScreenState previous() const { return previous_; }

 private:
  const runtime::Clock& clock_;
  Log log_;
  Event event_;
  models::AppScreenState previous_ = models::AppScreenState::backgrounded;
  runtime::Clock::TimePoint previousDate_;
};

}  // namespace zorb::shell
