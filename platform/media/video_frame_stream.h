// VideoFrameStream: a video file's pictures decoded one at a time in
// presentation order, each converted to BGRA (or RGBA, asked for) at the
// size it is wanted (fitted into a box, never enlarged), on FFmpeg's
// libraries: the scaler writes the byte order wanted as it scales, so a
// reader of RGBA pictures swaps no bytes of its own. Nothing is decoded
// ahead and no picture is kept at the file's size, so what it holds stays at
// one frame however long the clip is. Frames earlier than the time asked for
// are decoded (later pictures depend on them) but never converted.
//
// `open` probes the file (container, streams, the picture track's size, rate
// and duration; a sound track's rate and length as the header gives them,
// the track itself neither probed nor read) and fails for a file that cannot
// be read or holds no picture track. A broken packet in the middle fails
// `next`; the end is no frame.
//
// Threading: one thread at a time, any thread.
//
//   auto stream = VideoFrameStream::open(path);
//   while (auto frame = (*stream)->next({.maxWidth = 480, .maxHeight = 480})) {
//     if (!*frame) break;  // the end
//     show(**frame);
//   }
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/media_reader.h"
#include "platform/runtime/result.h"

namespace zorb::media {

class VideoFrameStream {
 public:
  // What the next frame must be: within maxWidth × maxHeight pixels (either
  // 0: the file's own), keeping its shape; shown from `notBefore` seconds;
  // its bytes in R, G, B, A order when `rgba` is set (DecodedFrame::bgra
  // then holds them so), else B, G, R, A.
  struct Request {
    int maxWidth = 0;
    int maxHeight = 0;
    double notBefore = 0;
    bool rgba = false;
  };

  static Result<std::unique_ptr<VideoFrameStream>> open(const std::filesystem::path& file);
  ~VideoFrameStream();
  VideoFrameStream(const VideoFrameStream&) = delete;
  VideoFrameStream& operator=(const VideoFrameStream&) = delete;

  const MediaInfo& info() const { return info_; }

  // The next frame the request admits; none after the last.
  Result<std::optional<DecodedFrame>> next(const Request& request);
  // Back before the first frame.
  Result<void> rewind();

 private:
  struct State;
  VideoFrameStream();
  MediaInfo info_;
  std::unique_ptr<State> state_;
};

}  // namespace zorb::media
