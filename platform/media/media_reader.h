// MediaReader: opens a media file with libavformat and tells its streams, and
// decodes its video frames to BGRA and its audio to mono floats.
//
// Threading: one thread at a time.
//   auto reader = MediaReader::open(path);
//   auto info = (*reader)->info();  // width, height, frame rate, durations
//   auto frames = (*reader)->decodeVideo();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::media {

struct MediaInfo {
  std::string container;
  bool hasVideo = false;
  int width = 0;
  int height = 0;
  double frameRate = 0;
  std::string videoCodec;
  bool hasAudio = false;
  int audioSampleRate = 0;
  std::string audioCodec;
  double audioDurationSeconds = 0;  // of the audio stream
  double durationSeconds = 0;  // of the file
};

// What a file holds, for a person to read: "mp4, video 128x128 h264, audio
// aac 44100 Hz, 2.00 s" ("no audio" when it has none).
std::string describe(const MediaInfo& info);

struct DecodedFrame {
  double time = 0;  // presentation time in seconds
  int width = 0;
  int height = 0;
  // Width × 4 bytes a row, B, G, R, A (R, G, B, A where the reader asked
  // for that order).
  std::vector<std::uint8_t> bgra;
};

class MediaReader {
 public:
  static Result<std::unique_ptr<MediaReader>> open(const std::filesystem::path& path);
  ~MediaReader();

  const MediaInfo& info() const { return info_; }
  // Every video frame in presentation order.
  Result<std::vector<DecodedFrame>> decodeVideo();
  // The audio track as mono floats (first channel).
  Result<std::vector<float>> decodeAudio();

 private:
  struct State;
  MediaReader();
  MediaInfo info_;
  std::unique_ptr<State> state_;
};

}  // namespace zorb::media
