// Live Activity files as the app and the widget extension read them from
// the app-group folder: any bytes in an activity file and in the settings
// file are read or skipped without failing; an activity read from a file
// writes back, on update, to a file that reads as the same activity (or,
// when the write is refused, the file stays as it was); the voice
// activity's content state decodes or names its fault.
#include <fstream>

#include "extensions/handoff/speech_activity.h"
#include "fuzz/fuzz_check.h"
#include "platform/activities/activity_center.h"
#include "platform/activities/activity_record.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/scratch_folder.h"

namespace zorb::activities {
namespace {

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool sameActivity(const ActivityRecord& a, const ActivityRecord& b) {
  return a.type == b.type && a.id == b.id && a.attributes == b.attributes && a.contentState == b.contentState &&
         a.active == b.active && a.dismissalPolicy == b.dismissalPolicy;
}

void readActivityFile(std::string_view bytes) {
  (void)handoff::decodeSpeechContentState(bytes);

  const foundation::ScratchFolder appGroup("zorb-fuzz-activities");
  std::filesystem::create_directories(appGroup / "LiveActivities");
  // A file is an activity only when it is named after the id it holds.
  writeBytes(appGroup.path() / "LiveActivities" / "fuzz.json", bytes);
  writeBytes(appGroup.path() / "LiveActivities" / "settings.json", bytes);
  runtime::VirtualClock clock;
  const ActivityCenter center(appGroup.path(), clock);
  (void)center.settings();
  for (const ActivityRecord& record : center.allActivities()) {
    ZORB_FUZZ_CHECK(record.id == "fuzz");
    Result<ActivityRecord> again = ActivityRecord::fromJson(record.toJson());
    ZORB_FUZZ_CHECK_OK(again);
    ZORB_FUZZ_CHECK(sameActivity(*again, record));
    (void)handoff::decodeSpeechContentState(foundation::printedJsonReplacingInvalidText(record.contentState));
    if (!record.active) continue;
    Result<void> updated = center.update(record.id, record.contentState, record.staleDate, record.relevanceScore);
    // The center writes its files indented: a compact file close to the
    // size limit may not fit once written, which is refused and changes
    // nothing.
    if (!updated) {
      Result<std::string> kept = foundation::readFile(appGroup.path() / "LiveActivities" / "fuzz.json");
      ZORB_FUZZ_CHECK(kept && *kept == bytes);
      continue;
    }
    std::optional<ActivityRecord> written = center.activity(record.id);
    ZORB_FUZZ_CHECK(written && sameActivity(*written, record));
  }
}

}  // namespace
}  // namespace zorb::activities

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::activities::readActivityFile(zorb::fuzz::textOf(data, size));
  return 0;
}
