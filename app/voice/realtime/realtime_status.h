// RealtimeStatus: the progress of a realtime item, response or transcription.
// Written and matched by its exact raw value; any other text fails the record
// (or event) that holds it.
//
// Plain value; equality and hashing by case.
//
//   rawValueOf(RealtimeStatus::IN_PROGRESS);   // "in_progress"
#pragma once

#include <string_view>
#include <utility>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

enum class RealtimeStatus { COMPLETED, IN_PROGRESS };

}  // namespace zorb::voice

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeStatus> {
  static constexpr std::pair<zorb::voice::RealtimeStatus, std::string_view> kValues[] = {
      {zorb::voice::RealtimeStatus::COMPLETED, "completed"},
      {zorb::voice::RealtimeStatus::IN_PROGRESS, "in_progress"},
  };
};
