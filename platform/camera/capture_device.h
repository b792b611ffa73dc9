// The cameras of the device and their capture session, for a phone without
// its camera hardware.
//
// CameraSystem lists the cameras. `fromEnvironment` reads ZORB_CAMERA_DEVICES,
// devices separated by ';', each a list of words: its position (front, back
// or unspecified), its type (truedepth, dual, dualwide, wide, ultrawide,
// telephoto), then any of: a frame-rate range "MIN-MAX" (added to the current
// format), "format" (starts another format), "stab" and "photo" (the current
// format supports automatic video stabilisation, high photo quality),
// "disconnected", "suspended", "nolock" (configuration locks fail), "name=..."
// (no spaces). Without the variable: a back wide-angle camera, a back
// ultra-wide camera and a front TrueDepth camera, each with the formats
// "1-30" and "1-60 stab photo". The first connected, unsuspended device is
// the system's default video device.
//
// CaptureDevice is one camera: its description, configuration lock, zoom,
// focus range restriction, active formats and frame durations, and its lens
// position, whose changes go to observers (`setLensPosition` is the hook
// that moves the lens, as a subject coming close would).
//
// Threading: every method may be called from any thread; lens observers run
// on the thread that set the position. Ownership: devices are shared; a
// CameraSystem is one per app.
//
//   auto system = CameraSystem::fromEnvironment();
//   auto device = system->defaultVideoDevice();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"

namespace zorb::camera {

enum class DevicePosition : std::uint8_t { unspecified, front, back };
enum class DeviceType : std::uint8_t { trueDepth, dual, dualWide, wideAngle, ultraWide, telephoto };
enum class FocusRangeRestriction : std::uint8_t { none, near, far };
enum class FocusMode : std::uint8_t { locked, autoFocus, continuousAutoFocus };

struct FrameRateRange {
  double minFrameRate = 1;
  double maxFrameRate = 30;
  // The shortest frame duration the range allows (1 / maxFrameRate).
  std::chrono::nanoseconds minFrameDuration() const;
  friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
};

struct CaptureFormat {
  std::vector<FrameRateRange> frameRateRanges;
  bool supportsVideoStabilization = false;
  bool highPhotoQuality = false;
};

struct DeviceDescription {
  std::string localizedName;
  DevicePosition position = DevicePosition::back;
  DeviceType type = DeviceType::wideAngle;
  bool connected = true;
  bool suspended = false;
  bool lockFails = false;
  std::vector<CaptureFormat> formats;
};

class CaptureDevice {
 public:
  explicit CaptureDevice(DeviceDescription description);

  const std::string& localizedName() const { return description_.localizedName; }
  DevicePosition position() const { return description_.position; }
  DeviceType deviceType() const { return description_.type; }
  bool isConnected() const;
  bool isSuspended() const;
  void setConnected(bool connected);
  void setSuspended(bool suspended);
  const std::vector<CaptureFormat>& formats() const { return description_.formats; }

  // Configuration: changes below need the lock (they are refused without).
  Result<void> lockForConfiguration();
  void unlockForConfiguration();
  std::size_t activeFormatIndex() const;
  CaptureFormat activeFormat() const;
  bool setActiveFormat(std::size_t index);
  std::optional<std::chrono::nanoseconds> activeMinFrameDuration() const;
  std::optional<std::chrono::nanoseconds> activeMaxFrameDuration() const;
  bool setActiveFrameDurations(std::chrono::nanoseconds minimum, std::chrono::nanoseconds maximum);
  // Frames per second the device delivers: 1 / active minimum frame
  // duration, else the active format's first range's highest rate.
  double frameRate() const;
  double videoZoomFactor() const;
  bool setVideoZoomFactor(double factor);
  bool isAutoFocusRangeRestrictionSupported() const { return true; }
  FocusRangeRestriction autoFocusRangeRestriction() const;
  bool setAutoFocusRangeRestriction(FocusRangeRestriction restriction);
  bool isFocusModeSupported(FocusMode) const { return true; }
  FocusMode focusMode() const;
  bool setFocusMode(FocusMode mode);

  // Lens position, 0 (nearest focus) to 1 (farthest).
  float lensPosition() const;
  // Observers get each new value (no initial one), until cancelled.
  runtime::Cancellable observeLensPosition(std::function<void(float)> observer);
  void setLensPosition(float position);

 private:
  bool locked() const;

  DeviceDescription description_;
  mutable std::mutex mutex_;
  bool connected_;
  bool suspended_;
  bool locked_ = false;
  std::size_t activeFormat_ = 0;
  std::optional<std::chrono::nanoseconds> minDuration_;
  std::optional<std::chrono::nanoseconds> maxDuration_;
  double zoom_ = 1;
  FocusRangeRestriction range_ = FocusRangeRestriction::none;
  FocusMode focusMode_ = FocusMode::autoFocus;
  float lens_ = 0.5F;
  struct Observers;
  std::shared_ptr<Observers> observers_;
};

using DevicePointer = std::shared_ptr<CaptureDevice>;

class CameraSystem {
 public:
  explicit CameraSystem(std::vector<DevicePointer> devices) : devices_(std::move(devices)) {}
  // From ZORB_CAMERA_DEVICES (see above); a malformed value is an error.
  static Result<std::shared_ptr<CameraSystem>> fromEnvironment();
  static Result<std::vector<DeviceDescription>> parseDevices(std::string_view text);
  static std::vector<DeviceDescription> defaultDevices();

  // The devices of `types` (in that order) at `position` (unspecified: any).
  std::vector<DevicePointer> discover(const std::vector<DeviceType>& types, DevicePosition position) const;
  DevicePointer defaultVideoDevice() const;
  const std::vector<DevicePointer>& devices() const { return devices_; }

 private:
  std::vector<DevicePointer> devices_;
};

std::string_view deviceTypeName(DeviceType type);

}  // namespace zorb::camera
