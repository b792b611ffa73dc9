// VideoProcessor: drives one recording of the review. It asks the engine to
// render at a chosen size and rate, copies each rendered frame (engine-owned
// BGRA) into a pooled buffer on a worker, frees the engine's texture once the
// copy completes, hands the copies with their frame times to the
// VideoRecorder, reports progress, and finishes the file once the frame times
// reach the duration.
//
// Only one copy is in flight: a frame is copied when none is pending, and a
// copy is taken out when complete, so frames reach the recorder in order.
// The first completed frame is not written but its time counts.
//
// Lives on the main loop; the copies run on its own one-thread pool.
//   VideoProcessor p(loop, meter, calls, [](float progress) {});
//   auto url = co_await p.startVideoRecording(recorder, 12.5f);
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/companions/animation/companion_engine_abi.h"
#include "app/companions/animation/fps_meter.h"
#include "app/companions/animation/video_recorder.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::companions {

enum class VideoRecordingError { cancelled, videoRecordingAlreadyStarted, invalidDuration, unknown };
Error makeError(VideoRecordingError error);

// The destination of one copy; complete when `status` says so.
struct PixelBufferWrapper {
  enum Status { pending, completed, failed };
  PixelBuffer pixelBuffer;
  std::atomic<int> status{pending};
};

// Copies engine frames into pooled buffers of one size on a worker.
class TextureToPixelBufferConverter {
 public:
  TextureToPixelBufferConverter(runtime::Executor& worker, int width, int height)
      : worker_(worker), width_(width), height_(height) {}
  // None when the frame cannot be taken; else the copy, started.
  std::shared_ptr<PixelBufferWrapper> convert(const ZceTexture& texture);
  // Returns a buffer to the pool.
  void recycle(PixelBuffer buffer);

 private:
  runtime::Executor& worker_;
  int width_;
  int height_;
  std::shared_ptr<std::vector<PixelBuffer>> pool_ = std::make_shared<std::vector<PixelBuffer>>();
};

class VideoProcessor {
 public:
  struct EngineCalls {
    ZceFnStartVideoRecording startVideoRecording = nullptr;
    ZceFnVoid cancelVideoRecording = nullptr;
    ZceFnVoid freeRenderTexture = nullptr;
    std::function<void(int)> setDisplayLinkRate;
  };
  // A recording whose engine delivers no frame for this long fails (unknown).
  std::chrono::milliseconds textureTimeout{std::chrono::seconds(5)};

  VideoProcessor(runtime::MainLoop& loop, FPSMeter& meter, EngineCalls calls, std::function<void(float)> progress);
  ~VideoProcessor();

  runtime::Task<Result<std::filesystem::path>> startVideoRecording(std::shared_ptr<VideoRecorder> recorder,
                                                                   float duration);
  void enqueueRenderedTexture(const ZceTexture* texture, float dt);
  void cancelRecording();

  // The rate a recording renders at: 60, or half the measured rate (at least
  // 15) on a constrained device (battery below 20 % unplugged, low-power
  // mode, or a serious or critical thermal state).
  static int recordingFrameRate(double averageFPS);
  float currentVideoDuration() const { return currentVideoDuration_; }

 private:
  runtime::Task<Result<std::filesystem::path>> captureLoop();

  runtime::MainLoop& loop_;
  FPSMeter& fpsMeter_;
  EngineCalls calls_;
  std::function<void(float)> progressHandler_;
  runtime::ThreadPool copyWorker_;
  std::unique_ptr<TextureToPixelBufferConverter> converter_;
  std::deque<std::pair<std::shared_ptr<PixelBufferWrapper>, float>> pendingPixelBuffers_;
  std::deque<std::pair<const ZceTexture*, float>> videoTextures_;
  std::shared_ptr<VideoRecorder> videoRecorder_;
  bool recording_ = false;
  bool cancelled_ = false;
  float videoDuration_ = 0;
  float currentVideoDuration_ = 0;
};

}  // namespace zorb::companions
