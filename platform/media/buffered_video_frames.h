// BufferedVideoFrames: a video's pictures decoded ahead of playback on a
// thread of its own, as a platform player's decoder does. A VideoFrameStream
// fills a queue of at most `ahead` frames, at the size of the box set last
// (frames already queued keep theirs) and at most one frame per
// `minInterval` seconds; playback takes what is due and the thread decodes
// on. Memory stays at `ahead` small frames however long the clip is, and the
// owner's thread never decodes.
//
// `open` probes the file and decodes its first frame on the calling thread,
// so that a file whose pictures cannot be read fails there and the first
// picture is at hand at once; the thread decodes the frames after it, and
// after a rewind it starts again at the one after the first. A decoding
// error ends the frames early: `failure` tells it. Destruction stops the
// thread (after the frame it is decoding) and joins it.
//
// Threading: the methods are called from one thread, the owner's; the
// decoding runs on the object's own thread.
//
//   auto frames = BufferedVideoFrames::open(path, {.ahead = 3, .maxWidth = 480, .maxHeight = 480});
//   if (auto due = (*frames)->take(position)) show(*due);
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/media_reader.h"
#include "platform/runtime/result.h"

namespace zorb::media {

class BufferedVideoFrames {
 public:
  struct Options {
    std::size_t ahead = 3;  // at least 1
    double minInterval = 0;
    int maxWidth = 0;  // 0: the file's own
    int maxHeight = 0;
    // The frames' bytes in R, G, B, A order (VideoFrameStream::Request).
    bool rgba = false;
  };

  static Result<std::unique_ptr<BufferedVideoFrames>> open(const std::filesystem::path& file, Options options);
  ~BufferedVideoFrames();
  BufferedVideoFrames(const BufferedVideoFrames&) = delete;
  BufferedVideoFrames& operator=(const BufferedVideoFrames&) = delete;

  const MediaInfo& info() const { return info_; }
  const DecodedFrame& firstFrame() const { return first_; }

  // The box frames decoded from now on fit into.
  void setMaxSize(int maxWidth, int maxHeight);
  // The latest queued frame shown at or before `seconds`, dropping it and
  // those before it; none when no queued frame is due yet.
  std::optional<DecodedFrame> take(double seconds);
  // When the first queued frame is shown; none while the queue is empty.
  std::optional<double> nextTime() const;
  std::size_t queuedCount() const;
  // The decoder made its last frame (or failed).
  bool reachedEnd() const;
  // Every frame was taken: the decoder reached the end and the queue is
  // empty.
  bool finished() const;
  // The error that ended decoding early, if one did.
  std::optional<Error> failure() const;
  // Drops the queue and decodes again from the frame after the first.
  void rewind();

 private:
  struct Shared;
  BufferedVideoFrames(MediaInfo info, DecodedFrame first, std::shared_ptr<Shared> shared);
  MediaInfo info_;
  DecodedFrame first_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zorb::media
