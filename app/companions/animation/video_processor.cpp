/*
 * Runs a review recording as one coroutine that polls two queues. startVideoRecording takes the
 * recorder, asks the engine to render and awaits captureLoop, then puts the shared state back
 * whatever the result. Meanwhile enqueueRenderedTexture fills videoTextures_, and the loop moves
 * each entry through the converter into pendingPixelBuffers_ and on to the recorder. Those queues
 * and flags belong to the main loop and have no lock; the worker shares only a PixelBufferWrapper,
 * whose atomic status hands the pixels over.
 */
#include "app/companions/animation/video_processor.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/device/device_state.h"

namespace zorb::companions {

Error makeError(VideoRecordingError error) {
  switch (error) {
    case VideoRecordingError::cancelled: return Error("video_recording", "cancelled", 0);
    case VideoRecordingError::videoRecordingAlreadyStarted:
      return Error("video_recording", "videoRecordingAlreadyStarted", 1);
    case VideoRecordingError::invalidDuration: return Error("video_recording", "invalidDuration", 2);
    case VideoRecordingError::unknown: break;
  }
  return Error("video_recording", "unknown", 3);
}

std::shared_ptr<PixelBufferWrapper> TextureToPixelBufferConverter::convert(const ZceTexture& texture) {
  // A larger frame is accepted and cropped to its top-left corner; a smaller one is refused. For a
  // width of 1080 the source rows must hold at least 4320 bytes.
  if (!texture.bgra || texture.width < width_ || texture.height < height_ || texture.bytes_per_row < width_ * 4) {
    return nullptr;
  }
  auto wrapper = std::make_shared<PixelBufferWrapper>();
  if (!pool_->empty()) {
    wrapper->pixelBuffer = std::move(pool_->back());
    pool_->pop_back();
  }
  PixelBuffer& buffer = wrapper->pixelBuffer;
  buffer.width = width_;
  buffer.height = height_;
  buffer.bytesPerRow = width_ * 4;
  // Sized before the copy is posted, so the worker writes into storage that no longer moves. The
  // cast makes the product a size_t rather than an int.
  buffer.bgra.resize(static_cast<std::size_t>(buffer.bytesPerRow) * height_);
  // The capture keeps the wrapper alive even if the recording ends first. Only the texture
  // descriptor is copied: its pixels are still the engine's, so the texture must not be freed
  // before the status leaves pending.
  worker_.post([wrapper, texture] {
    PixelBuffer& out = wrapper->pixelBuffer;
    for (int y = 0; y < out.height; ++y) {
      // Rows are copied singly because the source may pad them. With a width of 100 and source
      // rows of 448 bytes, row 2 goes from offset 896 to offset 800.
      std::memcpy(out.bgra.data() + static_cast<std::size_t>(y) * out.bytesPerRow,
                  texture.bgra + static_cast<std::size_t>(y) * texture.bytes_per_row, out.bytesPerRow);
    }
    // Must come last: a reader that sees completed also sees all the copied bytes.
    wrapper->status.store(PixelBufferWrapper::completed);
  });
  return wrapper;
}

void TextureToPixelBufferConverter::recycle(PixelBuffer buffer) {
  if (pool_->size() < 4) pool_->push_back(std::move(buffer));
}

VideoProcessor::VideoProcessor(runtime::MainLoop& loop, FPSMeter& meter, EngineCalls calls,
                               std::function<void(float)> progress)
    : loop_(loop), fpsMeter_(meter), calls_(std::move(calls)), progressHandler_(std::move(progress)),
      copyWorker_(1, loop) {}

VideoProcessor::~VideoProcessor() {
  if (videoRecorder_) videoRecorder_->cancel();
}

int VideoProcessor::recordingFrameRate(double averageFPS) {
  auto& device = device::DeviceState::current();
  // A negative battery level does not count as low.
  const bool lowBattery =
      device.batteryLevel() >= 0 && device.batteryLevel() < 0.2f && device.batteryState() == device::BatteryState::unplugged;
  const bool constrained = lowBattery || device.isLowPowerModeEnabled() ||
                           device.thermalState() == device::ThermalState::serious ||
                           device.thermalState() == device::ThermalState::critical;
  if (!constrained) return 60;
  // An average of 50 gives 25; anything under 30, including 0, gives 15.
  return static_cast<int>(std::floor(std::max(averageFPS, 30.0) * 0.5));
}

void VideoProcessor::enqueueRenderedTexture(const ZceTexture* texture, float dt) {
  if (texture) videoTextures_.emplace_back(texture, dt);
}

void VideoProcessor::cancelRecording() {
  loop_.assertCurrent();
  // The flag ends captureLoop at its next check, while the recorder is cancelled at once.
  cancelled_ = true;
  if (videoRecorder_) videoRecorder_->cancel();
}

runtime::Task<Result<std::filesystem::path>> VideoProcessor::startVideoRecording(
    std::shared_ptr<VideoRecorder> recorder, float duration) {
  loop_.assertCurrent();
  // Written as a negation so that NaN is refused along with zero and negative durations.
  if (!(duration > 0)) co_return makeError(VideoRecordingError::invalidDuration);
  if (videoRecorder_ || recording_) co_return makeError(VideoRecordingError::videoRecordingAlreadyStarted);
  if (!recorder) co_return makeError(VideoRecordingError::unknown);
  // Set before the first suspension, so a second start arriving during the recording is turned
  // away.
  recording_ = true;
  cancelled_ = false;
  videoDuration_ = duration;
  currentVideoDuration_ = 0;
  videoRecorder_ = std::move(recorder);
  auto [width, height] = videoRecorder_->videoSize();
  converter_ = std::make_unique<TextureToPixelBufferConverter>(copyWorker_, static_cast<int>(width),
                                                               static_cast<int>(height));
  const int rate = recordingFrameRate(fpsMeter_.averageFPS());
  fpsMeter_.stop();
  if (calls_.setDisplayLinkRate) calls_.setDisplayLinkRate(rate);
  calls_.startVideoRecording(duration, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), rate);

  auto loop = captureLoop();
  auto result = co_await std::move(loop);

  // Reached on success, failure and cancellation alike, since captureLoop reports each as a
  // result; without it the next start would be refused.
  videoRecorder_.reset();
  converter_.reset();
  pendingPixelBuffers_.clear();
  videoTextures_.clear();
  recording_ = false;
  if (calls_.setDisplayLinkRate) calls_.setDisplayLinkRate(30);
  fpsMeter_.start();
  co_return result;
}

runtime::Task<Result<std::filesystem::path>> VideoProcessor::captureLoop() {
  auto lastFrame = loop_.clock().now();
  for (;;) {
    if (!videoRecorder_ || !converter_) co_return makeError(VideoRecordingError::unknown);
    if (cancelled_ || co_await runtime::isCancelled()) co_return makeError(VideoRecordingError::cancelled);
    if (!pendingPixelBuffers_.empty()) {
      auto& [wrapper, dt] = pendingPixelBuffers_.front();
      const int status = wrapper->status.load();
      if (status != PixelBufferWrapper::pending) {
        // A failed copy is dropped; either way the engine gets its texture back.
        calls_.freeRenderTexture();
        if (status == PixelBufferWrapper::completed) {
          // With a duration of 0.1 and frame times of 0.04, the first frame only raises the total
          // to 0.04, the next two are written, and the total of 0.12 ends the recording.
          if (currentVideoDuration_ > 0) videoRecorder_->append(std::move(wrapper->pixelBuffer), dt);
          currentVideoDuration_ += dt;
        }
        // The wrapper and dt above are references into this entry, so it is removed only after
        // their last use.
        pendingPixelBuffers_.pop_front();
        // The engine renders its next frame once it has its texture back:
        // its silence counts from here, not from the last frame's arrival
        // (a copy and an encode slowed by a busy machine are not the
        // engine's).
        lastFrame = loop_.clock().now();
      }
    }
    // A frame waiting behind a slow copy also shows that the engine is alive.
    if (!videoTextures_.empty()) lastFrame = loop_.clock().now();
    if (!videoTextures_.empty() && pendingPixelBuffers_.empty()) {
      auto [texture, dt] = videoTextures_.front();
      videoTextures_.pop_front();
      if (auto wrapper = converter_->convert(*texture)) {
        pendingPixelBuffers_.emplace_back(std::move(wrapper), dt);
      } else {
        // A refused frame goes straight back to the engine, and its time is not counted.
        calls_.freeRenderTexture();
      }
    }
    // Can pass 1, as the last frame may overshoot: 0.12 of 0.1 reports 1.2.
    if (progressHandler_) progressHandler_(currentVideoDuration_ / videoDuration_);
    if (videoTextures_.empty() && pendingPixelBuffers_.empty() && currentVideoDuration_ >= videoDuration_) {
      auto recorder = videoRecorder_;
      auto finishing = recorder->finish();
      const bool finished = co_await std::move(finishing);
      // Cancellation can arrive while finish is awaited, so the flag is read again and wins over a
      // finished file.
      if (finished && !cancelled_) co_return recorder->outputURL();
      if (cancelled_) co_return makeError(VideoRecordingError::cancelled);
      co_return Error("video_recording", "the encoder could not finish the video", 3);
    }
    // An engine that stopped rendering fails the recording at the bound.
    if (videoTextures_.empty() && pendingPixelBuffers_.empty() &&
        loop_.clock().now() - lastFrame > textureTimeout) {
      videoRecorder_->cancel();
      co_return Error("video_recording", "the engine rendered no frame for " +
                                             std::to_string(textureTimeout.count()) + " ms, " +
                                             std::to_string(currentVideoDuration_) + " of " +
                                             std::to_string(videoDuration_) + " s recorded",
                         3);
    }
    (void)co_await runtime::sleep(std::chrono::milliseconds(4));
  }
}

}  // namespace zorb::companions
