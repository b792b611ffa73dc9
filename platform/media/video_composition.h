// VideoComposition: plays clips one after another as one MPEG-4 file (H.264
// and AAC), on FFmpeg's libraries.
//
// The output has the first clip's picture size and frame rate. Every clip's
// pictures are scaled to fit that frame, keeping their shape, and centred
// on black; each clip starts exactly where the one before ended (its
// duration as its file tells). Sound is one mono track: each clip's sound
// at the clip's start, silence where a clip has none. Frames are decoded
// and written one at a time. A clip without pictures fails the whole call,
// and a failed call leaves no output file.
//
// Threading: any thread; calls share nothing.
//   auto ok = VideoComposition::concatenate({video, endCard}, out);
#pragma once

#include <filesystem>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::media {

class VideoComposition {
 public:
  static Result<void> concatenate(const std::vector<std::filesystem::path>& clips,
                                  const std::filesystem::path& output);
};

}  // namespace zorb::media
