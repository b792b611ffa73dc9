// The telemetry client's own diagnostics, kept apart from the app log: each
// line goes to standard error, or to a sink a test installs.
//
// Threading: any thread; installing a sink is for test set-up only.
// Example:
//   systemLog("Failed to initialize disk buffer, defaulting to memory buffer");
#pragma once

#include <functional>
#include <string_view>

namespace zorb::telemetry {

void systemLog(std::string_view line);
// Replaces where lines go; an empty function restores standard error.
void setSystemLogSink(std::function<void(std::string_view)> sink);

}  // namespace zorb::telemetry
