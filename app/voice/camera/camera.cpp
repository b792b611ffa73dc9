/*
 * Runs a camera from device choice to JPEG: `startCapture` queues `buildSession`, whose output
 * callback hands frames to `handleSampleBuffer`, which feeds the preview stream and queues an
 * encoding for `lastFrame_`. A swap prepares the new device on the work queue and applies it on
 * the session queue, while arriving frames are blended from an earlier picture into the new one.
 * Lens reports can start such a swap between back cameras. The queues share device, flags, frames
 * and counters under `mutex_`, which is released before calling any method that takes it.
 * `stopGeneration_` and `swapCount_` let late jobs notice they are outdated.
 */
#include "app/voice/camera/camera.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <cairo.h>

#include "platform/ui/core/image_codec.h"

namespace zorb::voice {

using camera::DevicePointer;
using camera::DevicePosition;
using camera::DeviceType;
using foundation::LogLevel;

namespace {

constexpr std::string_view kCameraLog = "Camera";
constexpr std::string_view kMacroGate = "voice_mode_macro_camera_enabled";

// Without a format argument `to_chars` writes the fewest digits that read back to the same double,
// whatever the locale. A float passed in is widened first, so 0.1F prints as 0.10000000149011612.
std::string shortest(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// An image without pixels counts as small too. 10 x 10 is the smallest size that passes as a real
// picture; 9 x 200 does not.
bool isSmall(const ui::Image& image) {
  const ui::PixelBuffer* px = image.pixels();
  return !px || px->width < 10 || px->height < 10;
}

// A null pointer is never found, so callers can pass the current device without testing it first.
bool contains(const std::vector<DevicePointer>& list, const DevicePointer& device) {
  return device && std::find(list.begin(), list.end(), device) != list.end();
}

// Straight-alpha RGBA to cairo's premultiplied native-endian ARGB and back.
cairo_surface_t* toSurface(const ui::PixelBuffer& px) {
  // On failure cairo returns a surface in an error state, not null, so the caller checks the
  // status and still destroys what it gets.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  // Cairo requires a flush before its pixels are touched directly, and `cairo_surface_mark_dirty`
  // after they were changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < px.height; ++y) {
    // Rows are found through the stride, in bytes, because cairo may pad a row beyond width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* in = &px.rgba[static_cast<std::size_t>(y) * px.width * 4];
    for (int x = 0; x < px.width; ++x, in += 4) {
      const std::uint32_t a = in[3];
      // The division truncates: a channel of 200 at alpha 128 is stored as 25600 / 255 = 100.
      const std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

ui::PixelBuffer fromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  ui::PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = &px.rgba[static_cast<std::size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x, out += 4) {
      const std::uint32_t v = row[x];
      const std::uint32_t a = v >> 24;
      // Adding a / 2 rounds to the nearest value: 100 at alpha 128 gives 25564 / 128 = 199, so a
      // round trip from 200 may lose one step. Alpha 0 has no colour to recover and would divide
      // by zero; the cap at 255 covers a channel larger than its alpha.
      auto unpremultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      out[0] = unpremultiply((v >> 16) & 0xff);
      out[1] = unpremultiply((v >> 8) & 0xff);
      out[2] = unpremultiply(v & 0xff);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return px;
}

}  // namespace

// Each channel becomes from * (1 - t) + to * t: with opaque values 200 and 100 at t = 0.25, about
// 175. The result has the size of `to`; `from` is drawn unscaled at the top left, so a larger one
// is cropped. None when either picture lacks pixels or a surface cannot be made.
std::optional<ui::Image> dissolve(const ui::Image& from, const ui::Image& to, double time) {
  if (!from.hasPixels() || !to.hasPixels() || to.pixels()->isEmpty()) return std::nullopt;
  const double t = std::clamp(time, 0.0, 1.0);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, to.pixels()->width, to.pixels()->height);
  cairo_surface_t* source = toSurface(*from.pixels());
  cairo_surface_t* next = toSurface(*to.pixels());
  std::optional<ui::Image> result;
  if (cairo_surface_status(target) == CAIRO_STATUS_SUCCESS && cairo_surface_status(source) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_status(next) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint_with_alpha(cr, 1 - t);
    // Adding keeps two opaque pictures opaque, as the weights sum to 1. The default OVER operator
    // would weaken the first picture again: at t = 0.5 alpha would end at 0.5 + 0.5 * 0.5 = 0.75.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_source_surface(cr, next, 0, 0);
    cairo_paint_with_alpha(cr, t);
    cairo_destroy(cr);
    result = ui::Image::fromPixels(fromSurface(target));
  }
  // Reached on failure as well; cairo allows a surface in an error state to be destroyed.
  cairo_surface_destroy(next);
  cairo_surface_destroy(source);
  cairo_surface_destroy(target);
  return result;
}

// MARK: - Creation

std::shared_ptr<Camera> Camera::make(Services services) {
  // The shared pointer has to own the camera before any work is queued, because later steps call
  // `weak_from_this` and `shared_from_this`.
  std::shared_ptr<Camera> camera(new Camera(std::move(services)));
  // The first device is picked on the session queue, the camera held weakly.
  std::weak_ptr<Camera> weak = camera;
  camera->services_.sessionQueue->post([weak] {
    if (auto self = weak.lock()) self->pickInitialDevice();
  });
  return camera;
}

// The feed is read from the member, as the parameter has already been moved from. This depends on
// `services_` being declared before `session_`.
Camera::Camera(Services services) : services_(std::move(services)), session_(services_.feed) {}

Camera::~Camera() { lensObservation_.cancel(); }

void Camera::log(std::string_view category, std::string_view line, LogLevel level) const {
  if (services_.log) services_.log(category, line, level);
}

// Seconds on the main loop's clock, used for differences only. `transitionStart_` and the progress
// in `blendTransitionFrame` must both come from here.
double Camera::mediaNow() const {
  return std::chrono::duration<double>(services_.mainLoop->clock().now().time_since_epoch()).count();
}

// MARK: - Devices

std::vector<DevicePointer> Camera::discoveredCameras() const {
  // Without a device system every list built on this one is empty, and the callers treat that as
  // no camera found.
  if (!services_.system) return {};
  return services_.system->discover({DeviceType::trueDepth, DeviceType::dual, DeviceType::dualWide,
                                     DeviceType::wideAngle, DeviceType::ultraWide, DeviceType::telephoto},
                                    DevicePosition::unspecified);
}

std::vector<DevicePointer> Camera::frontCameras() const {
  std::vector<DevicePointer> list;
  for (auto& d : discoveredCameras()) {
    if (d->position() == DevicePosition::front) list.push_back(d);
  }
  return list;
}

std::vector<DevicePointer> Camera::backCameras() const {
  std::vector<DevicePointer> list;
  for (auto& d : discoveredCameras()) {
    if (d->position() == DevicePosition::back) list.push_back(d);
  }
  return list;
}

// Back cameras come first, which makes a back camera the preferred fallback in
// `pickInitialDevice`.
std::vector<DevicePointer> Camera::allCameras() const {
  auto list = backCameras();
  auto front = frontCameras();
  list.insert(list.end(), front.begin(), front.end());
  return list;
}

std::vector<DevicePointer> Camera::usableCameras() const {
  std::vector<DevicePointer> list;
  for (auto& d : allCameras()) {
    if (d->isConnected() && !d->isSuspended()) list.push_back(d);
  }
  return list;
}

std::vector<DevicePointer> Camera::ultraWideBackCameras() const {
  std::vector<DevicePointer> list;
  for (auto& d : backCameras()) {
    if (d->deviceType() == DeviceType::ultraWide) list.push_back(d);
  }
  return list;
}

// This and the getters below copy one field under the lock. Two calls in a row can see different
// states, so code needing several fields that agree takes the lock once itself.
DevicePointer Camera::captureDevice() const {
  std::lock_guard lock(mutex_);
  return device_;
}

bool Camera::isCaptureSessionConfigured() const {
  std::lock_guard lock(mutex_);
  return configured_;
}
bool Camera::isTransitioning() const {
  std::lock_guard lock(mutex_);
  return transitioning_;
}
bool Camera::isCloseToSubject() const {
  std::lock_guard lock(mutex_);
  return closeToSubject_;
}
bool Camera::hasLensObservation() const {
  std::lock_guard lock(mutex_);
  return hasLensObservation_;
}
std::optional<float> Camera::currentFocusPosition() const {
  std::lock_guard lock(mutex_);
  return focus_;
}
std::optional<foundation::Data> Camera::lastFrame() const {
  std::lock_guard lock(mutex_);
  return lastFrame_;
}

// Takes the system's default camera if it is connected and not suspended, otherwise the first
// usable one. With none, null is stored and `buildSession` later gives up with a log line.
void Camera::pickInitialDevice() {
  DevicePointer device = services_.system ? services_.system->defaultVideoDevice() : nullptr;
  if (!device || !device->isConnected() || device->isSuspended()) {
    auto usable = usableCameras();
    device = usable.empty() ? nullptr : usable.front();
  }
  setCaptureDevice(device);
  if (!device) log(kCameraLog, "No available capture devices found", LogLevel::error);
  if (services_.checkGate && services_.checkGate(kMacroGate)) observeLens(device);
}

// Replaces the earlier observation; a null device just clears it. Subscribing happens before the
// lock is taken, so a report delivered during the call can enter `handleLensPosition`, which needs
// the same mutex.
void Camera::observeLens(const DevicePointer& device) {
  runtime::Cancellable observation;
  if (device) {
    std::weak_ptr<Camera> weak = weak_from_this();
    observation = device->observeLensPosition([weak](float position) {
      if (auto self = weak.lock()) self->handleLensPosition(position);
    });
  }
  std::lock_guard lock(mutex_);
  lensObservation_ = std::move(observation);
  hasLensObservation_ = static_cast<bool>(device);
}

// The choice is stored even when null or when no session exists yet; `buildSession` picks it up
// from `device_` later.
void Camera::setCaptureDevice(DevicePointer device) {
  {
    std::lock_guard lock(mutex_);
    device_ = device;
  }
  if (!device) return;
  log(kCameraLog, "Using capture device: " + device->localizedName(), LogLevel::info);
  applyCaptureDevice(device);
}

void Camera::applyCaptureDevice(const DevicePointer& device) {
  // Before the session is built there is no input to exchange.
  if (!isCaptureSessionConfigured()) return;
  // The exchange sits between begin and commit so that the session takes it as one change. Old
  // inputs go first, because a session may refuse a second camera beside them.
  session_.beginConfiguration();
  for (const auto& input : session_.inputs()) session_.removeInput(input);
  auto input = camera::CaptureSession::makeDeviceInput(device);
  if (!input) {
    log(kCameraLog, "Error getting capture device input: " + input.error().message(), LogLevel::error);
  } else if (!contains(session_.inputs(), *input) && session_.canAddInput(*input)) {
    session_.addInput(*input);
  }
  // Done after the input change and with `device_` already updated, since mirroring depends on the
  // camera now in use.
  orientVideoConnection();
  observeLens(captureDevice());
  session_.commitConfiguration();
}

void Camera::orientVideoConnection() {
  camera::VideoConnection* connection = session_.videoConnection();
  if (!connection) return;
  if (connection->supportsOrientation) connection->orientation = camera::VideoOrientation::portrait;
  // Only a front camera is mirrored, so switching to a back camera also turns mirroring off again.
  if (connection->supportsMirroring) connection->mirrored = contains(frontCameras(), captureDevice());
}

// MARK: - Start and stop

Camera::Authorization Camera::authorizationOutcome() const {
  // Without a permission service the status stays undetermined, and `startCapture` refuses to run.
  const auto status = services_.permissions ? services_.permissions->status(permissions::Permission::camera)
                                            : permissions::PermissionStatus::undetermined;
  switch (status) {
    case permissions::PermissionStatus::undetermined:
      log(kCameraLog, "Camera access not determined.", LogLevel::info);
      return Authorization::undetermined;
    case permissions::PermissionStatus::restricted:
      log(kCameraLog, "Camera library access restricted.", LogLevel::info);
      return Authorization::notAuthorized;
    case permissions::PermissionStatus::denied:
      log(kCameraLog, "Camera access denied.", LogLevel::info);
      return Authorization::notAuthorized;
    case permissions::PermissionStatus::granted:
      log(kCameraLog, "Camera access authorized.", LogLevel::info);
      return Authorization::authorized;
  }
  // Reached only by a status value outside the enumeration.
  return Authorization::notAuthorized;
}

// Never asks for permission; anything but a granted status is logged and ends the call. A
// configured session is merely restarted, otherwise it is built first, in both cases on the
// session queue.
void Camera::startCapture() {
  if (authorizationOutcome() != Authorization::authorized) {
    log(kCameraLog, "Camera access was not authorized.", LogLevel::error);
    return;
  }
  // The queued job holds the camera strongly, so it stays alive until the job has run.
  auto self = shared_from_this();
  if (isCaptureSessionConfigured()) {
    // Read from the capture's own flag, not the session's: a stop still
    // waiting on the session queue must not swallow this start.
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      start = !sessionRunning_;
      sessionRunning_ = true;
    }
    if (start) services_.sessionQueue->post([self] { self->session_.startRunning(); });
    return;
  }
  services_.sessionQueue->post([self] { self->buildSession(); });
}

void Camera::buildSession() {
  // Two starts made before the first build has run queue two builds; the second ends up here and
  // only starts the session.
  if (isCaptureSessionConfigured()) {
    session_.startRunning();
    return;
  }
  // Every exit below commits, so that no configuration stays open. `configured_` is set only on
  // success, which lets a later start try again.
  session_.beginConfiguration();
  const DevicePointer device = captureDevice();
  auto input = camera::CaptureSession::makeDeviceInput(device);
  if (!device || !input) {
    log(kCameraLog, "Failed to obtain video input.", LogLevel::error);
    session_.commitConfiguration();
    return;
  }
  if (auto locked = device->lockForConfiguration(); locked) {
    const auto ranges = device->activeFormat().frameRateRanges;
    if (!ranges.empty()) {
      // Picks the first range containing 24 frames per second: of 30-60 and 1-30 the second is
      // taken. If none contains it, the first range is used. The same duration is passed for both
      // bounds, which holds the rate steady. A device that cannot be locked keeps its rate and the
      // build goes on.
      auto chosen = std::find_if(ranges.begin(), ranges.end(),
                                 [](const camera::FrameRateRange& r) { return r.maxFrameRate >= 24 && r.minFrameRate <= 24; });
      const camera::FrameRateRange range = chosen != ranges.end() ? *chosen : ranges.front();
      device->setActiveFrameDurations(range.minFrameDuration(), range.minFrameDuration());
    }
    device->unlockForConfiguration();
  } else {
    log(kCameraLog, "Failed to set frame rate: " + locked.error().message(), LogLevel::error);
  }
  // Input and output are both checked before either is added, so a refusal leaves nothing half
  // attached.
  if (!session_.canAddInput(*input)) {
    log(kCameraLog, "Unable to add device input to capture session.", LogLevel::error);
    session_.commitConfiguration();
    return;
  }
  if (!session_.canAddOutput()) {
    log(kCameraLog, "Unable to add video output to capture session.", LogLevel::error);
    session_.commitConfiguration();
    return;
  }
  session_.addInput(*input);
  std::weak_ptr<Camera> weak = weak_from_this();
  // The camera owns the session and the session keeps this callback, so a strong pointer here
  // would keep both alive forever.
  session_.setOutput(*services_.videoQueue, [weak](const ui::Image& frame) {
    if (auto self = weak.lock()) self->handleSampleBuffer(frame);
  });
  orientVideoConnection();
  {
    // Set before the session starts, because `handleSampleBuffer` drops frames while
    // `sessionRunning_` is false.
    std::lock_guard lock(mutex_);
    configured_ = true;
    sessionRunning_ = true;
  }
  session_.commitConfiguration();
  session_.startRunning();
}

// The flag falls at once while the session halts later on its queue. `configured_` stays set, so
// the next start takes the short path; a repeated stop does nothing. With `focus_` cleared, the
// next lens report serves only as a new baseline.
void Camera::stopCapture() {
  {
    std::lock_guard lock(mutex_);
    if (!configured_ || !sessionRunning_) return;
    sessionRunning_ = false;
    lastFrame_.reset();
    lastStableFrame_.reset();
    focus_.reset();
    // Frames being encoded now belong to the stopped capture.
    ++stopGeneration_;
  }
  auto self = shared_from_this();
  services_.sessionQueue->post([self] { self->session_.stopRunning(); });
}

// MARK: - Frames

std::optional<runtime::AsyncStream<ui::Image>> Camera::previewStream() {
  // The stream is handed out once; later calls return none. It buffers only the newest frame, so a
  // slow reader skips frames instead of falling behind.
  std::lock_guard lock(mutex_);
  if (previewMade_) return std::nullopt;
  previewMade_ = true;
  auto [stream, feed] = runtime::AsyncStream<ui::Image>::make(runtime::BufferPolicy::newest(1));
  preview_ = std::move(feed);
  // A structured binding is not moved implicitly on return, hence the explicit move.
  return std::move(stream);
}

// Copies the continuation under the lock and yields after releasing it, so a reader that calls
// back into the camera cannot block on the mutex. Before `previewStream` is called, frames are
// dropped here.
void Camera::yieldPreview(const ui::Image& image) {
  std::optional<runtime::AsyncStream<ui::Image>::Continuation> feed;
  bool transitioning = false;
  {
    std::lock_guard lock(mutex_);
    if (!preview_) return;
    feed = preview_;
    transitioning = transitioning_;
    if (!transitioning) lastStableFrame_ = image;
  }
  if (transitioning) {
    auto blended = blendTransitionFrame(image);
    feed->yield(blended ? *blended : image);
  } else {
    feed->yield(image);
  }
}

void Camera::handleSampleBuffer(const ui::Image& frame) {
  if (!frame.hasPixels()) return;
  if (auto* connection = session_.videoConnection(); connection && connection->supportsOrientation) {
    connection->orientation = camera::VideoOrientation::portrait;
  }
  const bool small = isSmall(frame);
  bool transitioning = false;
  ui::Image candidate = frame;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Frames still arriving between a stop and the session's halt are dropped.
    if (!sessionRunning_) return;
    transitioning = transitioning_;
    // Read together with the running check, so the frame is tied to the capture it came from. A
    // frame tagged 3 is discarded by `encodeLastFrame` once a stop has raised the counter to 4.
    generation = stopGeneration_;
    // A camera being exchanged may deliver tiny frames; the last good picture stands in for them.
    if (transitioning && small && lastStableFrame_) candidate = *lastStableFrame_;
    if (!transitioning && !small) lastStableFrame_ = frame;
  }
  if (!transitioning) {
    yieldPreview(frame);
  } else {
    auto blended = blendTransitionFrame(candidate);
    yieldPreview(blended ? *blended : candidate);
  }
  // Encoding moves to the work queue so that it does not hold up the next frames.
  std::weak_ptr<Camera> weak = weak_from_this();
  services_.workQueue->post([weak, candidate, generation] {
    if (auto self = weak.lock()) self->encodeLastFrame(candidate, generation);
  });
}

// Encodes without holding the lock and takes it only to store the result. A failed encoding leaves
// the previous `lastFrame_` in place.
void Camera::encodeLastFrame(const ui::Image& image, std::uint64_t generation) {
  ui::Image picture = image;
  if (isTransitioning()) {
    if (auto blended = blendTransitionFrame(image)) picture = *blended;
  }
  if (!picture.hasPixels() || picture.pixels()->isEmpty()) {
    log({}, "Failed to create CGImage", LogLevel::error);
    return;
  }
  auto jpeg = ui::encodeJpeg(*picture.pixels(), 0.5);
  if (!jpeg) {
    log({}, "Failed to convert UIImage to JPEG data", LogLevel::error);
    return;
  }
  std::lock_guard lock(mutex_);
  // An encoding begun before a stop never refills the frame.
  if (generation != stopGeneration_) return;
  lastFrame_ = std::move(*jpeg);
}

std::optional<ui::Image> Camera::blendTransitionFrame(const ui::Image& image) {
  std::optional<ui::Image> before;
  double progress = 0;
  bool frozen = false;
  {
    std::lock_guard lock(mutex_);
    // The first frame of a transition fixes the starting picture; later frames reuse it until the
    // transition is reset.
    if (!frameBeforeTransition_) {
      frameBeforeTransition_ = lastStableFrame_ ? *lastStableFrame_ : image;
      framesWithoutOutput_ = 0;
    }
    // A small frame shows the starting picture unchanged. After more than
    // `kMaxFramesWithoutOutput` of them in a row, the starting picture is also held through the
    // first half of the progress.
    if (isSmall(image)) {
      if (++framesWithoutOutput_ > kMaxFramesWithoutOutput) useLastStableFrame_ = true;
      return frameBeforeTransition_;
    }
    framesWithoutOutput_ = 0;
    // Progress follows elapsed time, not the number of frames: half of `kTransitionDuration` gives
    // 0.5, and the clamp holds it at 1 afterwards.
    progress = std::clamp((mediaNow() - transitionStart_) / kTransitionDuration, 0.0, 1.0);
    before = frameBeforeTransition_;
    frozen = useLastStableFrame_;
    // `frozen` was copied before this, so the change takes effect from the next frame on.
    if (frozen && progress > 0.7) useLastStableFrame_ = false;
  }
  log({}, "Transition progress: " + shortest(progress), LogLevel::info);
  std::optional<ui::Image> result;
  const ui::Image from = before ? *before : image;
  if (frozen) {
    // While frozen, progress 0.4 still shows the starting picture, and 0.6 mixes in (0.6 - 0.5) *
    // 2 = 20 % of the new one. Unfrozen, 0.6 would mix in 60 %.
    result = progress < 0.5 ? before : dissolve(from, image, (progress - 0.5) * 2);
  } else {
    result = dissolve(from, image, progress);
  }
  // Only a full-size frame can end the transition, as small ones returned earlier. Until the
  // posted reset runs, further frames blend at progress 1 and show the new picture alone.
  if (progress >= 1) {
    services_.mainLoop->post([self = shared_from_this()] {
      std::lock_guard lock(self->mutex_);
      self->frameBeforeTransition_.reset();
      self->transitioning_ = false;
      self->useLastStableFrame_ = false;
      self->framesWithoutOutput_ = 0;
    });
  }
  // If blending fails, the incoming frame is shown as it is.
  return result ? result : image;
}

// MARK: - Swaps

void Camera::swapToCamera(const DevicePointer& device, double zoom) {
  std::uint64_t swap = 0;
  {
    std::lock_guard lock(mutex_);
    // A request during a running transition is ignored, not queued, and so is one for the camera
    // already in use.
    if (transitioning_ || device == device_) return;
  }
  log({}, "Trying to swap to camera: " + device->localizedName(), LogLevel::info);
  {
    // The transition is marked before any device work is queued, so frames arriving from here on
    // are blended. The swap number travels with the queued jobs, which compare it to see whether
    // they are still current.
    std::lock_guard lock(mutex_);
    useLastStableFrame_ = true;
    transitioning_ = true;
    transitionStart_ = mediaNow();
    swap = ++swapCount_;
  }
  std::weak_ptr<Camera> weak = weak_from_this();
  services_.workQueue->post([weak, device, zoom, swap] {
    if (auto self = weak.lock()) self->preconfigureDevice(device, zoom, swap);
  });
}

// Prepares the device on the work queue before it joins the session. Ultra-wide cameras are set to
// near focus; others have that restriction lifted. If the device cannot be locked, the swap
// continues with its present settings.
void Camera::preconfigureDevice(const DevicePointer& device, double zoom, std::uint64_t swap) {
  if (auto locked = device->lockForConfiguration(); locked) {
    if (device->deviceType() == DeviceType::ultraWide) {
      if (device->isAutoFocusRangeRestrictionSupported()) device->setAutoFocusRangeRestriction(camera::FocusRangeRestriction::near);
      if (device->isFocusModeSupported(camera::FocusMode::continuousAutoFocus)) {
        device->setFocusMode(camera::FocusMode::continuousAutoFocus);
      }
    } else if (device->isAutoFocusRangeRestrictionSupported()) {
      device->setAutoFocusRangeRestriction(camera::FocusRangeRestriction::none);
    }
    device->setVideoZoomFactor(zoom);
    const auto& formats = device->formats();
    // The first format offering both stabilization and high photo quality wins; without one the
    // active format stays.
    for (std::size_t i = 0; i < formats.size(); ++i) {
      if (formats[i].supportsVideoStabilization && formats[i].highPhotoQuality) {
        device->setActiveFormat(i);
        break;
      }
    }
    device->unlockForConfiguration();
  } else {
    log(kCameraLog, "Failed to pre-configure device: " + locked.error().message(), LogLevel::error);
  }
  {
    std::lock_guard lock(mutex_);
    if (swap != swapCount_) return;  // a newer swap cancelled this one
  }
  std::weak_ptr<Camera> weak = weak_from_this();
  services_.sessionQueue->post([weak, device, swap] {
    auto self = weak.lock();
    if (!self) return;
    {
      // Checked again because a newer swap may have begun while this job waited in the queue.
      std::lock_guard lock(self->mutex_);
      if (swap != self->swapCount_) return;
    }
    self->log({}, "Swapped to camera: " + device->localizedName(), LogLevel::info);
    self->setCaptureDevice(device);
  });
}

// Without a current device the default is set directly, with no transition. Otherwise it goes to
// the first usable camera on the opposite side; a device that is not a front camera counts as
// back.
void Camera::switchCaptureDevice() {
  const DevicePointer current = captureDevice();
  if (!current) {
    setCaptureDevice(services_.system ? services_.system->defaultVideoDevice() : nullptr);
    return;
  }
  const bool fromFront = contains(frontCameras(), current);
  for (const auto& candidate : fromFront ? backCameras() : frontCameras()) {
    if (candidate->isConnected() && !candidate->isSuspended()) {
      swapToCamera(candidate, 1.0);
      // Close and far counts belong to the previous lens, so they start afresh. The lock is taken
      // only now because `swapToCamera` takes it itself.
      std::lock_guard lock(mutex_);
      closeToSubject_ = false;
      farFrames_ = 0;
      closeFrames_ = 0;
      return;
    }
  }
  log(kCameraLog, std::string("No available ") + (fromFront ? "back" : "front") + " camera found", LogLevel::error);
}

void Camera::handleLensPosition(std::optional<float> position) {
  if (!position) return;
  DevicePointer device;
  {
    std::lock_guard lock(mutex_);
    if (transitioning_) return;
    device = device_;
  }
  // Camera discovery runs between the two locked sections, so the mutex is not held during the
  // search.
  const bool onBack = contains(backCameras(), device);
  bool macro = false;
  bool wide = false;
  {
    std::lock_guard lock(mutex_);
    // The first report after a start or stop only sets the baseline, and a device that is not a
    // back camera never gets past this point.
    const bool initialising = !focus_ || !device || !onBack;
    focus_ = *position;
    if (initialising) return;
  }
  log({}, "Camera position: " + shortest(*position), LogLevel::info);
  {
    std::lock_guard lock(mutex_);
    // Only an unbroken run of `kFrameThreshold` reports switches: close, close, middle, close
    // leaves `closeFrames_` at 1. The gap between 0.1 and 0.8 prevents flipping back and forth,
    // since a position of 0.5 changes neither state and clears both counts.
    if (*position < 0.1F) {
      ++closeFrames_;
      farFrames_ = 0;
      if (!closeToSubject_ && closeFrames_ >= kFrameThreshold) {
        macro = true;
        closeToSubject_ = true;
        closeFrames_ = 0;
      }
    } else if (*position > 0.8F) {
      ++farFrames_;
      closeFrames_ = 0;
      if (closeToSubject_ && farFrames_ >= kFrameThreshold) {
        wide = true;
        closeToSubject_ = false;
        farFrames_ = 0;
      }
    } else {
      closeFrames_ = 0;
      farFrames_ = 0;
    }
  }
  // The swaps run after the lock is released, because they take it themselves.
  if (macro) switchToMacroCamera();
  if (wide) switchToWideCamera();
}

// Does nothing without an ultra-wide back camera, or when the first one is already in use.
void Camera::switchToMacroCamera() {
  auto list = ultraWideBackCameras();
  if (list.empty() || list.front() == captureDevice()) return;
  swapToCamera(list.front(), 1.2);
}

// Only the first wide-angle back camera is considered; if it is already active, the search ends
// without a swap.
void Camera::switchToWideCamera() {
  for (const auto& d : backCameras()) {
    if (d->deviceType() == DeviceType::wideAngle) {
      if (d != captureDevice()) swapToCamera(d, 1.0);
      return;
    }
  }
}

}  // namespace zorb::voice
