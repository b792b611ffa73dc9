/*
 * Keeps the state of simulated cameras in memory and builds the camera list from text.
 * Descriptions, either built in or parsed from ZORB_CAMERA_DEVICES, become shared devices that
 * discovery filters by type and position. Each device guards its changing state with one mutex;
 * format, frame durations, zoom and focus also need the configuration lock, a flag kept beside
 * that state, and their setters return false without it. Lens moves need no configuration lock:
 * they store the position, then call observers held in a separate list with its own mutex.
 */
#include "platform/camera/capture_device.h"

#include <cstdlib>
#include <sstream>

namespace zorb::camera {

std::chrono::nanoseconds FrameRateRange::minFrameDuration() const {
  if (maxFrameRate <= 0) return std::chrono::nanoseconds(0);
  // Adding 0.5 before the cast rounds to the nearest nanosecond: 60 frames per second gives
  // 16666666.67, stored as 16666667.
  return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / maxFrameRate + 0.5));
}

// Held by shared pointer apart from the device, so a cancellation handle can outlive the camera.
// Each callback is shared too, which lets a notification keep it alive after its entry is erased.
struct CaptureDevice::Observers {
  std::mutex mutex;
  std::uint64_t nextId = 0;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void(float)>>>> list;
};

// `description_` is declared before the two flags, so they read it after the move has filled it.
// It does not change once the constructor ends, which is why the header's accessors read it
// without the mutex.
CaptureDevice::CaptureDevice(DeviceDescription description)
    : description_(std::move(description)),
      connected_(description_.connected),
      suspended_(description_.suspended),
      observers_(std::make_shared<Observers>()) {
  // Guarantees at least one format, so the initial index 0 is valid wherever
  // `formats[activeFormat_]` is read unchecked.
  if (description_.formats.empty()) description_.formats.push_back(CaptureFormat{{FrameRateRange{1, 30}}});
}

bool CaptureDevice::isConnected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}
bool CaptureDevice::isSuspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}
void CaptureDevice::setConnected(bool connected) {
  std::lock_guard lock(mutex_);
  connected_ = connected;
}
void CaptureDevice::setSuspended(bool suspended) {
  std::lock_guard lock(mutex_);
  suspended_ = suspended;
}

Result<void> CaptureDevice::lockForConfiguration() {
  std::lock_guard lock(mutex_);
  if (description_.lockFails || !connected_) {
    return Error("camera", "The camera \"" + description_.localizedName + "\" cannot be configured.", 1);
  }
  // A flag, not a count and not tied to a thread: locking twice succeeds, and one unlock releases
  // it.
  locked_ = true;
  return {};
}
void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}
// Takes no mutex because the setters call it while holding `mutex_`, and a std::mutex must not be
// locked again by the thread that owns it.
bool CaptureDevice::locked() const { return locked_; }

std::size_t CaptureDevice::activeFormatIndex() const {
  std::lock_guard lock(mutex_);
  return activeFormat_;
}
CaptureFormat CaptureDevice::activeFormat() const {
  std::lock_guard lock(mutex_);
  return description_.formats[activeFormat_];
}
bool CaptureDevice::setActiveFormat(std::size_t index) {
  std::lock_guard lock(mutex_);
  // The bounds check keeps `activeFormat_` a valid index for the unchecked reads in `activeFormat`
  // and `frameRate`.
  if (!locked() || index >= description_.formats.size()) return false;
  activeFormat_ = index;
  // A new format drops the frame durations chosen for the old one.
  minDuration_.reset();
  maxDuration_.reset();
  return true;
}
std::optional<std::chrono::nanoseconds> CaptureDevice::activeMinFrameDuration() const {
  std::lock_guard lock(mutex_);
  return minDuration_;
}
std::optional<std::chrono::nanoseconds> CaptureDevice::activeMaxFrameDuration() const {
  std::lock_guard lock(mutex_);
  return maxDuration_;
}
bool CaptureDevice::setActiveFrameDurations(std::chrono::nanoseconds minimum, std::chrono::nanoseconds maximum) {
  std::lock_guard lock(mutex_);
  // Equal durations are accepted and mean a fixed rate. A positive minimum keeps the division in
  // `frameRate` meaningful.
  if (!locked() || minimum.count() <= 0 || maximum < minimum) return false;
  minDuration_ = minimum;
  maxDuration_ = maximum;
  return true;
}
double CaptureDevice::frameRate() const {
  std::lock_guard lock(mutex_);
  // A chosen duration wins over the format: 40000000 ns gives 25. Without one, a format whose
  // first range is 1-60 gives 60.
  if (minDuration_ && minDuration_->count() > 0) return 1e9 / static_cast<double>(minDuration_->count());
  const auto& ranges = description_.formats[activeFormat_].frameRateRanges;
  return ranges.empty() || ranges.front().maxFrameRate <= 0 ? 30.0 : ranges.front().maxFrameRate;
}
double CaptureDevice::videoZoomFactor() const {
  std::lock_guard lock(mutex_);
  return zoom_;
}
bool CaptureDevice::setVideoZoomFactor(double factor) {
  std::lock_guard lock(mutex_);
  if (!locked() || factor < 1) return false;
  zoom_ = factor;
  return true;
}
FocusRangeRestriction CaptureDevice::autoFocusRangeRestriction() const {
  std::lock_guard lock(mutex_);
  return range_;
}
bool CaptureDevice::setAutoFocusRangeRestriction(FocusRangeRestriction restriction) {
  std::lock_guard lock(mutex_);
  if (!locked()) return false;
  range_ = restriction;
  return true;
}
FocusMode CaptureDevice::focusMode() const {
  std::lock_guard lock(mutex_);
  return focusMode_;
}
bool CaptureDevice::setFocusMode(FocusMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked()) return false;
  focusMode_ = mode;
  return true;
}

float CaptureDevice::lensPosition() const {
  std::lock_guard lock(mutex_);
  return lens_;
}

runtime::Cancellable CaptureDevice::observeLensPosition(std::function<void(float)> observer) {
  auto observers = observers_;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(observers->mutex);
    // Ids only count up, so a handle erases its own entry and not one registered later.
    id = observers->nextId++;
    observers->list.emplace_back(id, std::make_shared<std::function<void(float)>>(std::move(observer)));
  }
  // The handle holds the list weakly: cancelling after the device is gone does nothing.
  std::weak_ptr<Observers> weak = observers;
  return runtime::Cancellable([weak, id] {
    if (auto o = weak.lock()) {
      std::lock_guard lock(o->mutex);
      std::erase_if(o->list, [id](const auto& entry) { return entry.first == id; });
    }
  });
}

void CaptureDevice::setLensPosition(float position) {
  {
    std::lock_guard lock(mutex_);
    lens_ = position;
  }
  // The callbacks are copied under the lock and run after both mutexes are released, so an
  // observer may read the device, register another or cancel itself without deadlock. One
  // cancelled after the copy still gets this position.
  std::vector<std::shared_ptr<std::function<void(float)>>> calls;
  {
    std::lock_guard lock(observers_->mutex);
    for (const auto& entry : observers_->list) calls.push_back(entry.second);
  }
  for (const auto& call : calls) (*call)(position);
}

// MARK: - Discovery

std::string_view deviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::trueDepth: return "truedepth";
    case DeviceType::dual: return "dual";
    case DeviceType::dualWide: return "dualwide";
    case DeviceType::wideAngle: return "wide";
    case DeviceType::ultraWide: return "ultrawide";
    case DeviceType::telephoto: return "telephoto";
  }
  return "wide";
}

namespace {

// An unspecified position adds no prefix: front and trueDepth give "Front TrueDepth Camera",
// unspecified and dual give "Dual Camera".
std::string defaultName(DevicePosition position, DeviceType type) {
  const std::string side = position == DevicePosition::front ? "Front" : position == DevicePosition::back ? "Back" : "";
  std::string kind;
  switch (type) {
    case DeviceType::trueDepth: kind = "TrueDepth Camera"; break;
    case DeviceType::dual: kind = "Dual Camera"; break;
    case DeviceType::dualWide: kind = "Dual Wide Camera"; break;
    case DeviceType::wideAngle: kind = "Camera"; break;
    case DeviceType::ultraWide: kind = "Ultra Wide Camera"; break;
    case DeviceType::telephoto: kind = "Telephoto Camera"; break;
  }
  return side.empty() ? kind : side + " " + kind;
}

// Code 2 marks a bad device list; a refused configuration lock uses code 1 in the same domain.
Error badDevices(const std::string& what) { return Error("camera", "ZORB_CAMERA_DEVICES: " + what, 2); }

}  // namespace

std::vector<DeviceDescription> CameraSystem::defaultDevices() {
  std::vector<CaptureFormat> formats{CaptureFormat{{FrameRateRange{1, 30}}},
                                     CaptureFormat{{FrameRateRange{1, 60}}, true, true}};
  // Order matters: the back wide-angle camera comes first, so `defaultVideoDevice` picks it while
  // it is connected and not suspended.
  return {
      DeviceDescription{defaultName(DevicePosition::back, DeviceType::wideAngle), DevicePosition::back,
                        DeviceType::wideAngle, true, false, false, formats},
      DeviceDescription{defaultName(DevicePosition::back, DeviceType::ultraWide), DevicePosition::back,
                        DeviceType::ultraWide, true, false, false, formats},
      DeviceDescription{defaultName(DevicePosition::front, DeviceType::trueDepth), DevicePosition::front,
                        DeviceType::trueDepth, true, false, false, formats},
  };
}

// Stops at the first malformed entry and returns its error, dropping the devices already read.
Result<std::vector<DeviceDescription>> CameraSystem::parseDevices(std::string_view text) {
  std::vector<DeviceDescription> devices;
  std::string all(text);
  std::stringstream entries(all);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    std::stringstream words(entry);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    // Blank entries are skipped, so a doubled or trailing ';' is harmless.
    if (tokens.empty()) continue;
    if (tokens.size() < 2) return badDevices("\"" + entry + "\" needs a position and a type");
    DeviceDescription d;
    if (tokens[0] == "front") d.position = DevicePosition::front;
    else if (tokens[0] == "back") d.position = DevicePosition::back;
    else if (tokens[0] == "unspecified") d.position = DevicePosition::unspecified;
    else return badDevices("unknown position \"" + tokens[0] + "\"");
    bool typed = false;
    for (DeviceType t : {DeviceType::trueDepth, DeviceType::dual, DeviceType::dualWide, DeviceType::wideAngle,
                         DeviceType::ultraWide, DeviceType::telephoto}) {
      if (tokens[1] == deviceTypeName(t)) {
        d.type = t;
        typed = true;
      }
    }
    if (!typed) return badDevices("unknown camera type \"" + tokens[1] + "\"");
    // Opens the first format before reading the words, so `formats.back()` exists for each of
    // them. "back wide 1-30 format 1-60 stab" yields two formats, with stabilisation on the second
    // alone.
    d.formats.emplace_back();
    for (std::size_t i = 2; i < tokens.size(); ++i) {
      const std::string& w = tokens[i];
      if (w == "format") d.formats.emplace_back();
      else if (w == "stab") d.formats.back().supportsVideoStabilization = true;
      else if (w == "photo") d.formats.back().highPhotoQuality = true;
      else if (w == "disconnected") d.connected = false;
      else if (w == "suspended") d.suspended = true;
      else if (w == "nolock") d.lockFails = true;
      else if (w.rfind("name=", 0) == 0) d.localizedName = w.substr(5);
      else {
        // A word that matched nothing above must be a range, split at its first dash: "24-60"
        // becomes 24 and 60.
        const auto dash = w.find('-');
        char* end = nullptr;
        if (dash == std::string::npos) return badDevices("unknown word \"" + w + "\"");
        const std::string lo = w.substr(0, dash), hi = w.substr(dash + 1);
        const double minRate = std::strtod(lo.c_str(), &end);
        // The empty test is needed because strtod stops at the terminator of an empty string,
        // which would look like a full parse. Trailing text such as "24x" leaves `end` on the x
        // and is refused.
        if (lo.empty() || *end != '\0') return badDevices("bad frame rate range \"" + w + "\"");
        const double maxRate = std::strtod(hi.c_str(), &end);
        if (hi.empty() || *end != '\0' || minRate <= 0 || maxRate < minRate || maxRate > 1000) {
          return badDevices("bad frame rate range \"" + w + "\"");
        }
        d.formats.back().frameRateRanges.push_back(FrameRateRange{minRate, maxRate});
      }
    }
    // Runs after all words are read, since a range may follow "stab" or "photo". A format left
    // without one gets 1-30.
    for (auto& f : d.formats) {
      if (f.frameRateRanges.empty()) f.frameRateRanges.push_back(FrameRateRange{1, 30});
    }
    // Also covers a bare "name=", which leaves the name empty.
    if (d.localizedName.empty()) d.localizedName = defaultName(d.position, d.type);
    devices.push_back(std::move(d));
  }
  return devices;
}

Result<std::shared_ptr<CameraSystem>> CameraSystem::fromEnvironment() {
  std::vector<DeviceDescription> descriptions = defaultDevices();
  // A set variable replaces the default cameras rather than adding to them; a blank value gives a
  // system with no cameras.
  if (const char* value = std::getenv("ZORB_CAMERA_DEVICES")) {
    auto parsed = parseDevices(value);
    if (!parsed) return parsed.error();
    descriptions = std::move(*parsed);
  }
  std::vector<DevicePointer> devices;
  for (auto& d : descriptions) devices.push_back(std::make_shared<CaptureDevice>(std::move(d)));
  return std::make_shared<CameraSystem>(std::move(devices));
}

// The outer loop over `types` makes the caller's order a ranking; within one type, devices keep
// the system's order. A type listed twice returns its devices twice, and disconnected or suspended
// cameras are included.
std::vector<DevicePointer> CameraSystem::discover(const std::vector<DeviceType>& types, DevicePosition position) const {
  std::vector<DevicePointer> found;
  for (DeviceType type : types) {
    for (const auto& d : devices_) {
      if (d->deviceType() == type && (position == DevicePosition::unspecified || d->position() == position)) {
        found.push_back(d);
      }
    }
  }
  return found;
}

// Reads the flags at each call, so the answer can change after `setConnected` or `setSuspended`;
// null when no camera qualifies.
DevicePointer CameraSystem::defaultVideoDevice() const {
  for (const auto& d : devices_) {
    if (d->isConnected() && !d->isSuspended()) return d;
  }
  return nullptr;
}

}  // namespace zorb::camera
