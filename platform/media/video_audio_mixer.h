// VideoAudioMixer: lays audio files under a video and writes the result as a
// new MPEG-4 movie, on FFmpeg's libraries.
//
// The output holds the picture track, copied as it is (no re-encoding), and
// at most one sound track, enabled:
// - with no audio files, the video's own first sound track, copied and cut
//   at the picture's end; a video without sound stays silent;
// - with audio files, the video's own sound is dropped and the files play
//   together from the video's start: each file with a sound track is
//   decoded (only as far as the video lasts) and the files are summed
//   sample by sample (clipped to full scale, no other volume applied) into
//   one mono AAC track, each cut at the video's end. A file without a sound
//   track is skipped, leaving no track behind, and the others are still
//   mixed; when none has sound the output is silent.
// The files share one track because a movie's sound tracks are alternates:
// players, share targets and this app's own readers play only the first
// enabled one, so a track per file would leave the others unheard.
// The video's metadata is copied. The output is always MPEG-4, whatever its
// file name ends in; a partial output is deleted.
//
// `run` reports how the mix went; `combine` is the asynchronous form on a
// background executor that yields only a success flag and writes each
// failure as one line ("Error combining video and audios: ..." for a load or
// read failure, "Export failed: ..." when writing fails, nothing when the
// video has no picture track).
//
// Threading: any thread; calls share nothing.
//   auto ok = co_await VideoAudioMixer::combine(pool, video, {music, speech}, out);
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::media {

class VideoAudioMixer {
 public:
  static constexpr int kOutputSampleRate = 44100;
  // The code of the error of a file without a sound track.
  static constexpr int kNoSoundTrack = 1;

  enum class Status {
    completed,
    noVideoTrack,  // the video opened but holds no picture track
    loadFailed,    // a file could not be opened, read or decoded
    exportFailed,  // the output could not be written
  };
  struct Outcome {
    Status status = Status::completed;
    std::string message;  // what failed; empty when completed
    int skippedAudioFiles = 0;
    bool ok() const { return status == Status::completed; }
    // The line `combine` writes for this outcome; empty when there is none.
    std::string logLine() const;
  };

  static Outcome run(const std::filesystem::path& video, const std::vector<std::filesystem::path>& audios,
                     const std::filesystem::path& output);

  // Runs `run` on `executor` and writes the outcome's line to `log`
  // (standard output unless given). True only when the output was written.
  static runtime::Task<bool> combine(runtime::Executor& executor, std::filesystem::path video,
                                     std::vector<std::filesystem::path> audios, std::filesystem::path output,
                                     std::ostream* log = nullptr);

  // Decodes the first sound track of `file` as mono floats at `sampleRate`;
  // a file without one fails with the code kNoSoundTrack. With `maxSamples`
  // decoding stops there, so a longer file is cut rather than refused.
  static Result<std::vector<float>> decodeMono(const std::filesystem::path& file, int sampleRate,
                                               std::size_t maxSamples = 0);
};

}  // namespace zorb::media
