// ZorbSpeechPermissionStatus: a listening permission as the permission flow
// shows it. A restricted speech-recognition authorisation reads as
// undetermined, not denied.
//
// Plain value; any thread.
#pragma once

#include <cstdint>

#include "platform/permissions/permission_store.h"

namespace zorb::voice {

enum class ZorbSpeechPermissionStatus : std::uint8_t { granted, denied, undetermined };

// The microphone: granted and denied as they are, anything else undetermined.
ZorbSpeechPermissionStatus microphoneStatus(permissions::PermissionStatus status);
// Speech recognition: authorised is granted, denied is denied; not determined
// and restricted are undetermined.
ZorbSpeechPermissionStatus speechStatus(permissions::PermissionStatus status);

}  // namespace zorb::voice
