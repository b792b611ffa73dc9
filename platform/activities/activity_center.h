// ActivityCenter: the Live Activity stand-in of this build. The app requests,
// lists, updates and ends activities here; the widget extension reads the same
// files to draw them.
//
// Each activity is one JSON file "<id>.json" in the folder "LiveActivities"
// of the app-group folder, written atomically:
//   {"type": ..., "id": ..., "attributes": {...}, "contentState": {...},
//    "staleDate": <Unix seconds or absent>, "relevanceScore": 0,
//    "state": "active" | "ended", "dismissalPolicy": "default" | "immediate" | "after",
//    "dismissalDate": <Unix seconds or absent>, "createdAt": ..., "updatedAt": ...}
// The app-group folder is $ZORB_APP_GROUP when set, else "AppGroup" in the
// app home. "settings.json" in the same folder plays the system settings:
// {"enabled": false} switches Live Activities off, {"requestFailure": "text"}
// makes every request fail with that text (both absent by default).
//
// Only regular files are read (a link, a FIFO or a device is never opened
// for reading, so none can stall a reader), each of at most
// kMaxActivityFileBytes (the settings kMaxSettingsFileBytes); an activity
// that would take more is refused when written. A file that does not read as
// an activity is left where it is and skipped. Updating or ending an
// activity that has ended does nothing.
//
// The records the center hands out are declared in activity_record.h, which
// code reading or building them includes.
//
// Threading: every method may be called from any thread and from several
// programs at once (each write replaces one whole file). Ownership: a plain
// handle on the folder; copy freely.
//
//   ActivityCenter center(appGroupFolder, RealClock::shared());
//   auto record = center.request("SpeechActivityAttributes", {}, state, std::nullopt, 0);
//   center.end(record->id, std::nullopt, DismissalPolicy::immediate);
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/result.h"

namespace zorb::activities {

inline constexpr const char* kActivityErrorDomain = "ActivityKit";
inline constexpr std::size_t kMaxActivityFileBytes = 256 * 1024;
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

enum class DismissalPolicy { defaultPolicy, immediate, after };

// One activity as it is on file; see activity_record.h.
struct ActivityRecord;

struct ActivitySettings {
  bool enabled = true;
  std::optional<std::string> requestFailure;
};

class ActivityCenter {
 public:
  ActivityCenter(std::filesystem::path appGroupFolder, runtime::Clock& clock);

  // $ZORB_APP_GROUP when set, else the home's "AppGroup" folder.
  static std::filesystem::path appGroupFolderFromEnvironment(const foundation::AppHome& home);

  const std::filesystem::path& folder() const { return folder_; }

  ActivitySettings settings() const;
  Result<void> writeSettings(const ActivitySettings& settings) const;
  bool areActivitiesEnabled() const { return settings().enabled; }

  // Starts an activity: an error when activities are off or the settings
  // make requests fail, or when the file cannot be written.
  Result<ActivityRecord> request(std::string type, foundation::Json attributes, foundation::Json contentState,
                                 std::optional<foundation::Date> staleDate, double relevanceScore) const;

  // The running activities of `type`, oldest first.
  std::vector<ActivityRecord> activities(std::string_view type) const;
  // Every activity on file, running or ended, oldest first.
  std::vector<ActivityRecord> allActivities() const;
  std::optional<ActivityRecord> activity(const std::string& id) const;

  // Replaces the content of a running activity; nothing for an ended one.
  Result<void> update(const std::string& id, foundation::Json contentState, std::optional<foundation::Date> staleDate,
                      double relevanceScore) const;
  // Ends a running activity, showing `finalContent` (or its last content);
  // nothing for an ended one. `dismissAt` goes with DismissalPolicy::after.
  Result<void> end(const std::string& id, std::optional<foundation::Json> finalContent, DismissalPolicy policy,
                   std::optional<foundation::Date> dismissAt = std::nullopt) const;

 private:
  Result<void> write(const ActivityRecord& record) const;

  std::filesystem::path folder_;
  runtime::Clock* clock_;
};

}  // namespace zorb::activities
