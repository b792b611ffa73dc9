// CaptureSession: one camera input and one video data output; while it runs,
// frames from the input's device go to the output's handler on the output's
// queue, one every frame duration of the device, on that queue's clock.
//
// Frames come from a FrameFeed: the image files of a folder, in name order
// and round again, or a generated test pattern of 1280 × 720 (the session's
// preset) whose colour tells the camera apart and whose bar moves with each
// frame. A frame is a UI image with pixels.
//
// The video connection records the orientation and mirroring asked of it.
//
// Threading: every method may be called from any thread (configuration
// belongs on the caller's session queue). Ownership: one per camera engine;
// devices are shared. Destroying the session stops its frames.
//
//   CaptureSession session(FrameFeed::pattern());
//   session.addInput(device);
//   session.setOutput(videoQueue, [](const ui::Image& frame) { ... });
//   session.startRunning();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/camera/capture_device.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::camera {

class FrameFeed {
 public:
  static FrameFeed pattern(int width = 1280, int height = 720);
  // "pattern", or a folder holding at least one readable image.
  static Result<FrameFeed> parse(const std::string& text);

  // The frame numbered `index` of `device`.
  ui::Image frame(std::uint64_t index, const CaptureDevice& device) const;

 private:
  int width_ = 1280;
  int height_ = 720;
  std::shared_ptr<const std::vector<ui::Image>> images_;
};

enum class VideoOrientation { portrait, landscapeRight, landscapeLeft, portraitUpsideDown };

struct VideoConnection {
  bool supportsOrientation = true;
  bool supportsMirroring = true;
  VideoOrientation orientation = VideoOrientation::landscapeRight;
  bool mirrored = false;
};

class CaptureSession {
 public:
  using FrameHandler = std::function<void(const ui::Image& frame)>;

  explicit CaptureSession(FrameFeed feed = FrameFeed::pattern());
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void setFeed(FrameFeed feed);
  void beginConfiguration();
  void commitConfiguration();
  // An input for `device`; an error when it is not connected.
  static Result<DevicePointer> makeDeviceInput(const DevicePointer& device);
  bool canAddInput(const DevicePointer& input) const;
  void addInput(const DevicePointer& input);
  void removeInput(const DevicePointer& input);
  std::vector<DevicePointer> inputs() const;
  bool canAddOutput() const;
  void setOutput(runtime::Executor& queue, FrameHandler handler);
  bool hasOutput() const;
  // The output's connection (none without output).
  VideoConnection* videoConnection();

  void startRunning();
  void stopRunning();
  bool isRunning() const;
  std::uint64_t framesDelivered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zorb::camera
