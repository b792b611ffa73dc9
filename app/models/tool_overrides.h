// ToolOverrides: the tool switches sent with a turn. Each of the eight switches
// is unset, on or off; `unknownFields` keeps the wire bytes the app does not
// read so that they survive a round trip.
//
// Plain value. Equality: each switch unset in both or set to the same value in
// both, and equal unknown fields. The backend converts to and from the wire
// message in one place.
//
//   ToolOverrides overrides;  // every switch unset
//   overrides.videoGen = true;
#pragma once

#include <optional>
#include <string>

#include "app/models/hasher.h"

namespace zorb::models {

struct ToolOverrides {
  std::optional<bool> imageGen;
  std::optional<bool> webSearch;
  std::optional<bool> vaneSearch;
  std::optional<bool> vaneMediaSearch;
  std::optional<bool> trendsSearch;
  std::optional<bool> vanePostAnalyze;
  std::optional<bool> videoGen;
  std::optional<bool> audioGen;
  std::string unknownFields;

  friend bool operator==(const ToolOverrides&, const ToolOverrides&) = default;
  void hashInto(Hasher& h) const {
    h.combine(imageGen);
    h.combine(webSearch);
    h.combine(vaneSearch);
    h.combine(vaneMediaSearch);
    h.combine(trendsSearch);
    h.combine(vanePostAnalyze);
    h.combine(videoGen);
    h.combine(audioGen);
    h.combine(unknownFields);
  }
};

}  // namespace zorb::models
