// The voice session's Live Activity: start it when the session becomes ready,
// push the muted and deafened flags into every running activity, end every
// running activity at once. They keep no state: what runs is whatever the
// activity center lists at the moment of the call.
//
// Requesting does nothing when an activity of this type already runs or Live
// Activities are switched off; a failed request logs its error's description
// at the error level (the app log unless a log is given) and nothing else.
// Updates and ends are applied at once, in call order, so an update made just
// before an end never lands after it.
//
// Threading: any thread (the center's files are replaced whole).
//
//   requestSpeechLiveActivity(center);
//   updateSpeechLiveActivities(center, false, /*muted=*/true, /*deafened=*/false);
//   endSpeechLiveActivities(center);
#pragma once

#include "app/voice/realtime/zorb_speech_error.h"
#include "platform/activities/activity_center.h"

namespace zorb::voice {

void requestSpeechLiveActivity(const activities::ActivityCenter& center, const ErrorLog& logError = nullptr);
void updateSpeechLiveActivities(const activities::ActivityCenter& center, bool speaking, bool muted, bool deafened);
void endSpeechLiveActivities(const activities::ActivityCenter& center);

}  // namespace zorb::voice
