// VideoAudioMixer: writes a video together with sound tracks from other
// files as one MPEG-4 file, on FFmpeg's libraries.
//
// `combine` copies the video's picture track as it is (no re-encoding) and
// makes one AAC sound track: every audio file is decoded, brought to one
// rate and a single channel, the files are mixed sample by sample (clipped
// to full scale) and the mix is cut where the video ends. A file without a
// readable sound track fails the whole call; with no audio files the output
// carries the picture track only. A partial output is deleted.
//
// Threading: any thread; calls share nothing.
//   auto ok = VideoAudioMixer::combine(video, {music, speech}, out);
//   if (!ok) log(ok.error().message());
#pragma once

#include <filesystem>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::media {

class VideoAudioMixer {
 public:
  static constexpr int kOutputSampleRate = 44100;
  // The code of the error of a file without a sound track.
  static constexpr int kNoSoundTrack = 1;

  static Result<void> combine(const std::filesystem::path& video, const std::vector<std::filesystem::path>& audios,
                              const std::filesystem::path& output);
  // Decodes the first sound track of `file` as mono floats at `sampleRate`;
  // a file without one fails with the code kNoSoundTrack.
  static Result<std::vector<float>> decodeMono(const std::filesystem::path& file, int sampleRate);
};

}  // namespace zorb::media
