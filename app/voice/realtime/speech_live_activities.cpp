/*
 * Starts, updates and ends the voice Live Activity through the activity center. Each function asks
 * the center for the running activities when called, so no handle has to be kept between calls.
 * Update and end do nothing when the list is empty.
 */
#include "app/voice/realtime/speech_live_activities.h"

#include "app/telemetry/app_log.h"
#include "app/voice/realtime/speech_activity_attributes.h"
#include "platform/activities/activity.h"

namespace zorb::voice {

using SpeechActivity = activities::Activity<SpeechActivityAttributes>;

void requestSpeechLiveActivity(const activities::ActivityCenter& center, const ErrorLog& logError) {
  // Keeps a repeated request from starting a second activity beside a running one.
  if (!SpeechActivity::activities(center).empty()) return;
  if (!center.areActivitiesEnabled()) return;
  // The flags are positional (speaking, muted, deafened); swapping two would still compile.
  const SpeechActivity::Content content{SpeechActivityAttributes::ContentState{false, false, false}, std::nullopt, 0};
  Result<SpeechActivity> requested = SpeechActivity::request(center, SpeechActivityAttributes{}, content);
  if (requested) return;
  if (logError) {
    logError(requested.error().message());
  } else {
    telemetry::logMessage(requested.error().message(), telemetry::LogLevel::error);
  }
}

void updateSpeechLiveActivities(const activities::ActivityCenter& center, bool speaking, bool muted, bool deafened) {
  // Results are discarded, so a failed update on one activity does not stop the loop from reaching
  // the next.
  for (const SpeechActivity& activity : SpeechActivity::activities(center)) {
    (void)activity.update({SpeechActivityAttributes::ContentState{speaking, muted, deafened}, std::nullopt, 0});
  }
}

void endSpeechLiveActivities(const activities::ActivityCenter& center) {
  // Each activity ends with its own current content, so ending does not change the flags it last
  // held.
  for (const SpeechActivity& activity : SpeechActivity::activities(center)) {
    (void)activity.end(activity.content(), activities::DismissalPolicy::immediate);
  }
}

}  // namespace zorb::voice
