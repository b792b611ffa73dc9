// VideoRecorder: writes one companion clip as an MPEG-4 file (platform/media):
// an H.264 track from rendered BGRA frames handed over one by one with the
// time the engine spent on each, and the clip's audio written whole at
// creation.
//
// A writing loop on a thread of its own places each queued frame at the clip
// time reached before it: index = min(⌊duration × rate⌋, ⌊clip time × rate⌋);
// a frame whose index is not above the last written one is dropped.
//
// Threading: `append`, `finish` and `cancel` from any thread; `finish` is a
// task on the caller's executor, polling every 16 ms on its clock.
//   auto recorder = VideoRecorder::create(path, 30, 24000, samples, 1080, 1920);
//   recorder->append(std::move(pixels), 1.0f / 60);
//   bool done = co_await recorder->finish();
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "app/companions/animation/rendering_engine_protocol.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::media {
class Mp4Writer;
}

namespace zorb::companions {

// 32-bit pixel layouts by their four-character codes.
enum class PixelFormat : std::uint32_t {
  bgra32 = 0x42475241,  // 'BGRA'
  rgba32 = 0x52474241,  // 'RGBA'
};

// One rendered frame: width × height pixels of premultiplied 32-bit colour,
// in `format`'s byte order (the field keeps its name whatever the order).
struct PixelBuffer {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bgra;
  PixelFormat format = PixelFormat::bgra32;
};

// Still images of the engine view, for screenshots. The engine's drawing
// surface is the frame it hands out; failures are printed to the diagnostic
// stream.
//
// A pixel buffer over the surface's top-left width × height pixels; none
// (printed with a status) for a bad size, a short surface or another format.
std::optional<PixelBuffer> makePixelBuffer(const EngineViewFrame& surface, int width, int height,
                                           std::uint32_t pixelFormat);
// The engine view's next drawing at `width` × `height`; none, without a
// line, when there is no engine view or it draws nothing.
std::optional<PixelBuffer> captureDrawablePixelBuffer(RenderingEngineProtocol* view, int width, int height);
// The pixel buffer as an image (straight alpha, RGBA); none (printed) when it
// holds no picture.
std::optional<ui::PixelBuffer> makeImage(const PixelBuffer& pixels);
// The same, turning the buffer's own bytes into the image's.
std::optional<ui::PixelBuffer> makeImage(PixelBuffer&& pixels);

class VideoRecorder : public std::enable_shared_from_this<VideoRecorder> {
 public:
  // None when the file cannot be set up (the reason is printed).
  static std::shared_ptr<VideoRecorder> create(const std::filesystem::path& outputURL, std::int32_t frameRate,
                                               std::int32_t sampleRate, std::span<const float> audioSamples,
                                               double width, double height);
  ~VideoRecorder();

  void append(PixelBuffer pixels, float dt);
  // True when the file is complete.
  runtime::Task<bool> finish();
  // Abandons the file; a pending finish reports false.
  void cancel();

  const std::filesystem::path& outputURL() const { return outputURL_; }
  std::pair<double, double> videoSize() const { return {width_, height_}; }
  double duration() const { return duration_; }
  std::int32_t frameRate() const { return frameRate_; }
  // Frames written to the file so far.
  std::int64_t framesWritten() const { return framesWritten_; }

 private:
  VideoRecorder() = default;
  void writingLoop();

  std::filesystem::path outputURL_;
  std::int32_t frameRate_ = 30;
  double width_ = 0;
  double height_ = 0;
  double duration_ = 0;
  std::unique_ptr<media::Mp4Writer> writer_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<PixelBuffer, float>> queue_;
  bool isWriting_ = false;
  bool cancelled_ = false;
  std::optional<bool> result_;  // set by the loop when the file is closed
  std::atomic<std::int64_t> framesWritten_{0};
  std::thread loop_;
};

}  // namespace zorb::companions
