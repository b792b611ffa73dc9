/*
 * Encodes queued frames on a worker thread and converts engine frames into pixel buffers and still
 * images. Callers and the worker meet in a queue and a few flags guarded by one mutex: appending
 * fills the queue, while finishing or cancelling lowers the writing flag and wakes the worker. The
 * worker alone closes the file and then publishes the result that a finishing task polls for. Once
 * the worker runs, nothing else touches the writer, so encoding needs no lock. The image helpers
 * are independent of the recorder and share just the pixel buffer type.
 */
#include "app/companions/animation/video_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/telemetry/app_log.h"
#include "platform/media/mp4_writer.h"

namespace zorb::companions {

std::shared_ptr<VideoRecorder> VideoRecorder::create(const std::filesystem::path& outputURL, std::int32_t frameRate,
                                                     std::int32_t sampleRate, std::span<const float> audioSamples,
                                                     double width, double height) {
  std::shared_ptr<VideoRecorder> recorder(new VideoRecorder());
  recorder->outputURL_ = outputURL;
  recorder->frameRate_ = frameRate;
  recorder->width_ = width;
  recorder->height_ = height;
  // The audio sets the clip's length: 48000 samples at 24000 per second give 2 seconds. A rate of
  // zero or less gives 0 instead of a division by zero.
  recorder->duration_ = sampleRate > 0 ? static_cast<double>(audioSamples.size()) / sampleRate : 0;
  // The size is truncated to whole pixels here and again in writingLoop, so both sides compare the
  // same integers: 1080.5 is 1080 in both places.
  auto writer = media::Mp4Writer::create({.path = outputURL,
                                          .width = static_cast<int>(width),
                                          .height = static_cast<int>(height),
                                          .frameRate = frameRate,
                                          .audioSampleRate = sampleRate});
  // No thread has started yet, so the destructor of the discarded recorder has nothing to join.
  if (!writer) {
    telemetry::logMessage("VideoRecorder: Failed to initialize AVAssetWriter: " + writer.error().message(), telemetry::LogLevel::error);
    return nullptr;
  }
  recorder->writer_ = std::move(*writer);
  if (auto audio = recorder->writer_->writeAudio(audioSamples); !audio) {
    // A clip without sound is still a clip.
    telemetry::logMessage("VideoRecorder. Failed to create CMSampleBuffer: " + audio.error().message(), telemetry::LogLevel::error);
  }
  // Must be set before the thread starts: with an empty queue and this flag false, the loop would
  // take the recording as ended and close the file at once.
  recorder->isWriting_ = true;
  // The thread holds a raw pointer, so it does not keep the recorder alive; the destructor joins
  // it before the members go away.
  recorder->loop_ = std::thread([raw = recorder.get()] { raw->writingLoop(); });
  return recorder;
}

VideoRecorder::~VideoRecorder() {
  cancel();
  if (loop_.joinable()) loop_.join();
}

// `dt` is the time that passes after this frame, so it moves the frames that follow and not this
// one. Frames arriving after finish or cancel are dropped silently.
void VideoRecorder::append(PixelBuffer pixels, float dt) {
  std::lock_guard lock(mutex_);
  if (!isWriting_) return;
  queue_.emplace_back(std::move(pixels), dt);
  wake_.notify_one();
}

void VideoRecorder::writingLoop() {
  std::int64_t lastIndex = -1;
  double clipTime = 0;
  // The highest index a frame may take: 2 seconds at 30 frames per second give 60. With no audio
  // it is 0, so just the first index can be filled.
  const auto lastPossible = static_cast<std::int64_t>(std::floor(duration_ * frameRate_));
  for (;;) {
    std::pair<PixelBuffer, float> item;
    {
      std::unique_lock lock(mutex_);
      // A lowered flag does not end the loop while frames are queued: after finish the rest is
      // still written, whereas cancel empties the queue so that the next check leaves.
      wake_.wait(lock, [&] { return !queue_.empty() || !isWriting_; });
      if (queue_.empty()) break;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // At 30 frames per second with steps of 1/60, the first three frames fall on 0, 0 and 1, and
    // the second is dropped. A step of 0.1 after the first frame jumps from 0 to 3.
    const auto index = std::min(lastPossible, static_cast<std::int64_t>(std::floor(clipTime * frameRate_)));
    if (index > lastIndex) {
      const PixelBuffer& p = item.first;
      if (p.width == static_cast<int>(width_) && p.height == static_cast<int>(height_) &&
          writer_->writeFrame(p.bgra.data(), p.bytesPerRow, index)) {
        ++framesWritten_;
      }
    }
    lastIndex = index;
    // Time advances for dropped frames too; otherwise a fast source would never reach the next
    // index.
    clipTime += item.second;
  }
  bool cancelled;
  {
    // The lock covers just this read, so callers are not held up while the writer closes the file.
    std::lock_guard lock(mutex_);
    cancelled = cancelled_;
  }
  bool ok = false;
  if (cancelled) {
    writer_->cancel();
  } else if (auto finished = writer_->finish(); finished) {
    telemetry::logMessage("VideoRecorder: Video written", telemetry::LogLevel::info);
    ok = true;
  } else {
    telemetry::logMessage("VideoRecorder: Failed to write video status: failed " + finished.error().message(), telemetry::LogLevel::error);
  }
  // Published last, because a result tells finish that the file is closed and makes later cancels
  // do nothing.
  std::lock_guard lock(mutex_);
  result_ = ok;
}

runtime::Task<bool> VideoRecorder::finish() {
  // Keeps the recorder alive while the coroutine is suspended, even if the caller lets go of its
  // own pointer.
  auto keepAlive = shared_from_this();
  {
    std::lock_guard lock(mutex_);
    isWriting_ = false;
    wake_.notify_one();
  }
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // `cancelled_` is checked again because a cancel may arrive after the loop has read it but
      // before the result is set; such a finish still reports false.
      if (result_) co_return *result_ && !cancelled_;
    }
    // Cancelling the awaiting task ends the wait without abandoning the file; that takes cancel or
    // the destructor.
    if (co_await runtime::isCancelled()) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(16));
  }
}

void VideoRecorder::cancel() {
  std::lock_guard lock(mutex_);
  if (result_) return;
  cancelled_ = true;
  isWriting_ = false;
  queue_.clear();
  wake_.notify_one();
}

namespace {

// CoreVideo's status for invalid arguments and for an unsupported format.
constexpr int kInvalidArgument = -6661;
constexpr int kInvalidPixelFormat = -6680;

}  // namespace

std::optional<PixelBuffer> makePixelBuffer(const EngineViewFrame& surface, int width, int height,
                                           std::uint32_t pixelFormat) {
  int status = 0;
  // The enum has a fixed underlying type, so casting an unknown code is well defined and the next
  // test can reject it.
  const auto format = static_cast<PixelFormat>(pixelFormat);
  if (format != PixelFormat::bgra32 && format != PixelFormat::rgba32) {
    status = kInvalidPixelFormat;
  } else if (width <= 0 || height <= 0 || width > surface.width || height > surface.height ||
             surface.bytesPerRow < surface.width * 4 ||
             surface.bgra.size() < static_cast<std::size_t>(surface.bytesPerRow) * surface.height) {
    status = kInvalidArgument;
  }
  if (status != 0) {
    telemetry::logMessage("Failed to create CVPixelBuffer from IOSurface: " + std::to_string(status), telemetry::LogLevel::error);
    return std::nullopt;
  }
  PixelBuffer out{width, height, width * 4, {}, format};
  out.bgra.resize(static_cast<std::size_t>(out.bytesPerRow) * height);
  // Rows are copied one by one to leave out padding and cropped pixels: with 448-byte surface rows
  // and a width of 80, row 2 is read at byte 896 and stored at 640. Channel order is left alone;
  // `format` merely labels it.
  for (int y = 0; y < height; ++y) {
    std::copy_n(surface.bgra.data() + static_cast<std::size_t>(y) * surface.bytesPerRow, out.bytesPerRow,
                out.bgra.data() + static_cast<std::size_t>(y) * out.bytesPerRow);
  }
  return out;
}

std::optional<PixelBuffer> captureDrawablePixelBuffer(RenderingEngineProtocol* view, int width, int height) {
  if (!view) return std::nullopt;
  auto frame = view->view(width, height);
  if (!frame) return std::nullopt;
  // A frame of packed rows becomes the buffer itself: a copy of a tablet
  // window's drawing at twice its size is another 22 MB at once.
  if (frame->width > 0 && frame->height > 0 && frame->bytesPerRow == frame->width * 4 &&
      frame->bgra.size() == static_cast<std::size_t>(frame->bytesPerRow) * frame->height) {
    return PixelBuffer{frame->width, frame->height, frame->bytesPerRow, std::move(frame->bgra), PixelFormat::bgra32};
  }
  // The engine draws BGRA: the buffer says so, so that images keep their colours.
  return makePixelBuffer(*frame, frame->width, frame->height, static_cast<std::uint32_t>(PixelFormat::bgra32));
}

std::optional<ui::PixelBuffer> makeImage(const PixelBuffer& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.bytesPerRow < pixels.width * 4 ||
      pixels.bgra.size() < static_cast<std::size_t>(pixels.bytesPerRow) * pixels.height) {
    telemetry::logMessage("VideoRecorder. Failed to create CGImage from CIImage", telemetry::LogLevel::error);
    return std::nullopt;
  }
  const bool bgra = pixels.format == PixelFormat::bgra32;
  ui::PixelBuffer out(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint8_t* p = pixels.bgra.data() + static_cast<std::size_t>(y) * pixels.bytesPerRow + x * 4;
      const int a = p[3];
      // Undoes premultiplication: 64 at alpha 128 becomes 127. A colour above its alpha is capped
      // at 255, and alpha 0 gives 0 without dividing.
      auto straight = [a](int c) { return static_cast<std::uint8_t>(a ? std::min(255, c * 255 / a) : 0); };
      const int r = bgra ? p[2] : p[0];
      const int b = bgra ? p[0] : p[2];
      out.set(x, y, {straight(r), straight(p[1]), straight(b), static_cast<std::uint8_t>(a)});
    }
  }
  return out;
}

std::optional<ui::PixelBuffer> makeImage(PixelBuffer&& pixels) {
  // Packed rows turn into the image where they lie: a tablet window's
  // drawing at twice its size is 22 MB, and the engine view is drawn anew
  // each time its page is.
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.bytesPerRow != pixels.width * 4 ||
      pixels.bgra.size() != static_cast<std::size_t>(pixels.bytesPerRow) * pixels.height) {
    // The copying overload accepts padded rows and spare trailing bytes, and logs a buffer that
    // holds no picture.
    return makeImage(static_cast<const PixelBuffer&>(pixels));
  }
  const bool bgra = pixels.format == PixelFormat::bgra32;
  for (std::size_t i = 0; i + 3 < pixels.bgra.size(); i += 4) {
    std::uint8_t* p = pixels.bgra.data() + i;
    const int a = p[3];
    auto straight = [a](int c) { return static_cast<std::uint8_t>(a ? std::min(255, c * 255 / a) : 0); };
    // All three colours are read before any is stored, since BGRA to RGBA swaps bytes 0 and 2 in
    // place: 10, 20, 30, 255 becomes 30, 20, 10, 255. Alpha stays where it is.
    const int r = bgra ? p[2] : p[0];
    const int g = p[1];
    const int b = bgra ? p[0] : p[2];
    p[0] = straight(r);
    p[1] = straight(g);
    p[2] = straight(b);
  }
  ui::PixelBuffer out;
  out.width = pixels.width;
  out.height = pixels.height;
  out.rgba = std::move(pixels.bgra);
  return out;
}

}  // namespace zorb::companions
