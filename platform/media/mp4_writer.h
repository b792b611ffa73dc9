// Mp4Writer: writes an MPEG-4 file with one H.264 video track fed by BGRA
// frames and, optionally, one mono audio track written whole, on FFmpeg's
// libraries (libavformat, libavcodec with libx264, libswscale).
//
// Frames are placed by index on a timescale of the frame rate; an index not
// above the last one written is refused. The audio track is AAC: Debian 12's
// FFmpeg cannot store linear PCM in an MPEG-4 file. Odd frame sizes are
// encoded as 4:4:4, even ones as 4:2:0. Frames of at most 256 × 256 pixels
// are encoded on one thread, each as it comes (no lookahead, no B-frames);
// the audio encoder is let go once its track is written.
//
// Threading: one thread at a time. `cancel()` deletes the partial file.
//   auto writer = Mp4Writer::create({.path = out, .width = 640, .height = 360, .frameRate = 30,
//                                    .audioSampleRate = 24000});
//   (*writer)->writeAudio(samples);
//   (*writer)->writeFrame(bgra.data(), 640 * 4, 0);
//   (*writer)->finish();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/runtime/result.h"

namespace zorb::media {

class Mp4Writer {
 public:
  struct Options {
    std::filesystem::path path;
    int width = 0;
    int height = 0;
    int frameRate = 30;
    int audioSampleRate = 0;  // 0: no audio track
  };

  static Result<std::unique_ptr<Mp4Writer>> create(const Options& options);
  ~Mp4Writer();

  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // The whole audio track (mono float samples at the audio rate), once.
  Result<void> writeAudio(std::span<const float> samples);
  // One frame of width × height BGRA pixels, shown from index ÷ frame rate.
  Result<void> writeFrame(const std::uint8_t* bgra, int bytesPerRow, std::int64_t index);
  // Flushes the encoders and closes the file.
  Result<void> finish();
  // Abandons the file and deletes it.
  void cancel();

  const Options& options() const { return options_; }

 private:
  struct State;
  explicit Mp4Writer(Options options);
  Options options_;
  std::unique_ptr<State> state_;
};

}  // namespace zorb::media
