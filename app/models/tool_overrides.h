// ToolOverrides: the tool switches sent with a turn: eight switches, each
// unset (no override), on or off. Equal when each switch is unset in both or
// set alike in both; hashed the same way.
//
// Plain value; any thread. The backend writes it into the turn's request.
//
//   ToolOverrides overrides;  // every switch unset
//   overrides.videoGen = true;
//   ToolOverrides noImages = imageGenerationOverrides(false);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/hasher.h"

namespace zorb::models {

struct ToolOverrides {
  // In the order the request lists them.
  std::optional<bool> imageGen;
  std::optional<bool> webSearch;
  std::optional<bool> vaneSearch;
  std::optional<bool> vaneMediaSearch;
  std::optional<bool> trendsSearch;
  std::optional<bool> vanePostAnalyze;
  std::optional<bool> videoGen;
  std::optional<bool> audioGen;

  friend bool operator==(const ToolOverrides&, const ToolOverrides&) = default;
  void hashInto(Hasher& h) const {
    for (const auto* s : {&imageGen, &webSearch, &vaneSearch, &vaneMediaSearch, &trendsSearch, &vanePostAnalyze,
                          &videoGen, &audioGen}) {
      h.combine(*s);
    }
  }
};

// Image (video, audio) generation switched on or off; every other switch
// unset.
inline ToolOverrides imageGenerationOverrides(bool on) { return {.imageGen = on}; }
inline ToolOverrides videoGenerationOverrides(bool on) { return {.videoGen = on}; }
inline ToolOverrides audioGenerationOverrides(bool on) { return {.audioGen = on}; }
// Web search and Vane search both switched on or off; every other switch unset.
inline ToolOverrides searchOverrides(bool on) { return {.webSearch = on, .vaneSearch = on}; }
// The overrides with image generation switched on or off; the other
// switches as they are.
inline ToolOverrides withImageGeneration(ToolOverrides overrides, bool on) {
  overrides.imageGen = on;
  return overrides;
}
// Whether image (video, audio) generation is switched on: set, and set to on.
inline bool isImageGenerationOn(const ToolOverrides& overrides) { return overrides.imageGen.value_or(false); }
inline bool isVideoGenerationOn(const ToolOverrides& overrides) { return overrides.videoGen.value_or(false); }
inline bool isAudioGenerationOn(const ToolOverrides& overrides) { return overrides.audioGen.value_or(false); }
// The wire names of the switches that are set, on or off, in this order:
// "image_gen", "web_search", "vane_search", "trends_search",
// "vane_media_search", "vane_post_analyze" (video and audio generation are
// never listed).
std::vector<std::string> switchedToolNames(const ToolOverrides& overrides);

}  // namespace zorb::models
