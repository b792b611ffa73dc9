// transcodeVideo: re-encodes a video file frame by frame, handing each
// decoded frame to a callback that may draw into it, on FFmpeg's libraries.
// The video is decoded, converted to BGRA, given to `drawFrame`, and encoded
// again as H.264 (libx264, high quality) with the source's size and frame
// times; the audio stream is copied unchanged. Progress is the encoded
// time as a fraction of the source's duration.
//
// The output is written to `output` (an MPEG-4 file); on failure or
// cancellation the partial output is deleted and the input is never touched.
//
// Threading: runs on the calling thread to its end; `drawFrame` and
// `progress` are called from it. `cancel` may be set from any thread.
//
//   auto done = transcodeVideo({.input = clip, .output = tmp},
//       [](std::uint8_t* bgra, int w, int h, int stride, double t) { ... },
//       [](double fraction) { ... });
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::media {

struct TranscodeOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  int crf = 18;  // libx264's constant quality; lower is better
  std::string preset = "medium";
};

// The error codes of domain "media" that callers tell apart.
inline constexpr int kNoVideoTrackCode = -100001;
inline constexpr int kCancelledCode = -100002;

// A frame of `width` × `height` BGRA pixels (alpha opaque), `seconds` from
// the file's start; the callee may change the pixels in place.
using DrawFrame = std::function<void(std::uint8_t* bgra, int width, int height, int bytesPerRow, double seconds)>;

// Fails with code kNoVideoTrackCode when the input has no video stream.
Result<void> transcodeVideo(const TranscodeOptions& options, const DrawFrame& drawFrame,
                            const std::function<void(double fraction)>& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace zorb::media
