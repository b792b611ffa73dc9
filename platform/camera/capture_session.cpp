/*
 * Films by a chain of timed ticks: startRunning posts one tick to the output's queue, and each
 * tick takes a frame from the feed, hands it to the handler and posts the next. What the ticks
 * need sits in a State behind one mutex, owned by the session and only weakly held by a pending
 * tick. A generation number ties a tick to the start that made it, so stopping or destroying the
 * session ends its chain. The output has to be set before startRunning, since no tick is posted
 * without a queue and setOutput posts none.
 */
#include "platform/camera/capture_session.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/core/image_codec.h"

namespace zorb::camera {

// MARK: - Frames

FrameFeed FrameFeed::pattern(int width, int height) {
  FrameFeed feed;
  // At least 1 each way, as frame takes a remainder by the width and addresses the first pixel of
  // a row.
  feed.width_ = std::max(1, width);
  feed.height_ = std::max(1, height);
  return feed;
}

Result<FrameFeed> FrameFeed::parse(const std::string& text) {
  if (text == "pattern") return pattern();
  std::error_code ec;
  if (!std::filesystem::is_directory(text, ec)) {
    return Error("camera", "\"" + text + "\" is neither \"pattern\" nor a folder of images", 3);
  }
  std::vector<std::filesystem::path> files;
  // With an error code, a folder that cannot be opened gives no entries instead of an exception,
  // and the empty check below reports it.
  for (const auto& entry : std::filesystem::directory_iterator(text, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting makes the frame order repeatable. Names compare as
  // text: img10.png comes before img2.png.
  std::sort(files.begin(), files.end());
  auto images = std::make_shared<std::vector<ui::Image>>();
  for (const auto& file : files) {
    // Files that are not images are passed over.
    if (auto image = ui::readImageFile(file); image && image->hasPixels()) images->push_back(std::move(*image));
  }
  if (images->empty()) return Error("camera", "the folder \"" + text + "\" holds no readable image", 3);
  FrameFeed feed;
  feed.images_ = std::move(images);
  return feed;
}

ui::Image FrameFeed::frame(std::uint64_t index, const CaptureDevice& device) const {
  // parse never stores an empty list, so the divisor is not zero. With 3 images, index 7 gives 7 %
  // 3 = 1, the second image.
  if (images_) return (*images_)[index % images_->size()];
  // Each camera has its own colour; a light bar moves across by 8 points a frame.
  std::array<std::uint8_t, 4> colour{40, 90, 160, 255};
  switch (device.deviceType()) {
    case DeviceType::ultraWide: colour = {160, 110, 40, 255}; break;
    case DeviceType::trueDepth: colour = {60, 140, 80, 255}; break;
    case DeviceType::telephoto: colour = {130, 60, 140, 255}; break;
    default: break;
  }
  if (device.position() == DevicePosition::front && device.deviceType() != DeviceType::trueDepth) {
    colour = {60, 140, 80, 255};
  }
  ui::PixelBuffer pixels(width_, height_);
  const int barWidth = std::max(1, width_ / 16);
  // At width 1280 the bar is 80 wide; index 159 puts it at 1272, where only 8 columns of it show,
  // and index 160 wraps to 0.
  const int barX = static_cast<int>((index * 8) % static_cast<std::uint64_t>(width_));
  // The bar is upright, so all rows are alike: one is computed and copied down. The copy counts on
  // pixels.rgba holding rows of width_ * 4 bytes without padding.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * 4);
  for (int x = 0; x < width_; ++x) {
    const bool bar = x >= barX && x < barX + barWidth;
    std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
    p[0] = bar ? 240 : colour[0];
    p[1] = bar ? 240 : colour[1];
    p[2] = bar ? 240 : colour[2];
    p[3] = 255;
  }
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&pixels.rgba[static_cast<std::size_t>(y) * row.size()], row.data(), row.size());
  }
  return ui::Image::fromPixels(std::move(pixels));
}

// MARK: - Session

struct CaptureSession::State {
  static void scheduleNext(const std::shared_ptr<State>& self, std::uint64_t generation);
  std::mutex mutex;
  FrameFeed feed;
  std::vector<DevicePointer> inputs;
  runtime::Executor* queue = nullptr;
  FrameHandler handler;
  std::optional<VideoConnection> connection;
  bool running = false;
  std::uint64_t generation = 0;
  // Runs on across restarts and feed changes, and advances on ticks that film nothing.
  std::uint64_t frameIndex = 0;
  // Counts handler calls that have returned, so it can stay below frameIndex.
  std::uint64_t delivered = 0;
  int configurationDepth = 0;
};

CaptureSession::CaptureSession(FrameFeed feed) : state_(std::make_shared<State>()) { state_->feed = std::move(feed); }

// Does not wait for a handler already under way; that tick holds the state itself and posts no
// successor.
CaptureSession::~CaptureSession() {
  std::lock_guard lock(state_->mutex);
  state_->running = false;
  ++state_->generation;
}

void CaptureSession::setFeed(FrameFeed feed) {
  std::lock_guard lock(state_->mutex);
  state_->feed = std::move(feed);
}

void CaptureSession::beginConfiguration() {
  std::lock_guard lock(state_->mutex);
  ++state_->configurationDepth;
}

void CaptureSession::commitConfiguration() {
  std::lock_guard lock(state_->mutex);
  if (state_->configurationDepth > 0) --state_->configurationDepth;
}

Result<DevicePointer> CaptureSession::makeDeviceInput(const DevicePointer& device) {
  if (!device) return Error("camera", "There is no camera.", 4);
  if (!device->isConnected()) return Error("camera", "The camera \"" + device->localizedName() + "\" is not connected.", 4);
  return device;
}

// The limit of one input is checked here only; addInput turns away just null and a device already
// present. The first input is the one filmed.
bool CaptureSession::canAddInput(const DevicePointer& input) const {
  std::lock_guard lock(state_->mutex);
  return input && input->isConnected() && state_->inputs.empty();
}

void CaptureSession::addInput(const DevicePointer& input) {
  std::lock_guard lock(state_->mutex);
  if (input && std::find(state_->inputs.begin(), state_->inputs.end(), input) == state_->inputs.end()) {
    state_->inputs.push_back(input);
  }
}

void CaptureSession::removeInput(const DevicePointer& input) {
  std::lock_guard lock(state_->mutex);
  std::erase(state_->inputs, input);
}

std::vector<DevicePointer> CaptureSession::inputs() const {
  std::lock_guard lock(state_->mutex);
  return state_->inputs;
}

bool CaptureSession::canAddOutput() const {
  std::lock_guard lock(state_->mutex);
  return state_->handler == nullptr;
}

// Also puts the connection back to its default orientation and mirroring. The queue is kept as a
// bare pointer and must outlive its use here.
void CaptureSession::setOutput(runtime::Executor& queue, FrameHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->queue = &queue;
  state_->handler = std::move(handler);
  state_->connection = VideoConnection{};
}

bool CaptureSession::hasOutput() const {
  std::lock_guard lock(state_->mutex);
  return state_->handler != nullptr;
}

VideoConnection* CaptureSession::videoConnection() {
  std::lock_guard lock(state_->mutex);
  return state_->connection ? &*state_->connection : nullptr;
}

void CaptureSession::startRunning() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running) return;
    state_->running = true;
    generation = ++state_->generation;
  }
  // Called after the lock is released, as scheduleNext takes the same non-recursive mutex.
  State::scheduleNext(state_, generation);
}

void CaptureSession::stopRunning() {
  std::lock_guard lock(state_->mutex);
  state_->running = false;
  ++state_->generation;
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

std::uint64_t CaptureSession::framesDelivered() const {
  std::lock_guard lock(state_->mutex);
  return state_->delivered;
}

// Reads the queue and rate anew for each tick, so a changed output or frame rate applies from the
// next one posted.
void CaptureSession::State::scheduleNext(const std::shared_ptr<State>& self, std::uint64_t generation) {
  runtime::Executor* queue = nullptr;
  double rate = 30;
  {
    std::lock_guard lock(self->mutex);
    if (!self->running || self->generation != generation || !self->queue) return;
    queue = self->queue;
    if (!self->inputs.empty()) rate = self->inputs.front()->frameRate();
  }
  // A rate of 30 gives 33,333,333 ns. The floor of 0.1 avoids dividing by zero and caps the wait
  // at 10 seconds.
  const auto interval = std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / std::max(rate, 0.1)));
  std::weak_ptr<State> weak = self;
  queue->postAfter(interval, [weak, generation] {
    auto state = weak.lock();
    if (!state) return;
    FrameHandler handler;
    DevicePointer device;
    FrameFeed feed;
    std::uint64_t index = 0;
    {
      std::lock_guard lock(state->mutex);
      // If the session stops and starts again before a tick is due, the generation goes from 1 to
      // 3, and the tick carrying 1 ends here instead of running beside the new chain.
      if (!state->running || state->generation != generation) return;
      // Copied out so that the handler runs without the lock and may call the session, even
      // stopRunning. A copied feed shares its images.
      handler = state->handler;
      if (!state->inputs.empty()) device = state->inputs.front();
      feed = state->feed;
      index = state->frameIndex++;
    }
    // Without an input there is nothing to film; the clock keeps going.
    if (device && handler) {
      handler(feed.frame(index, *device));
      std::lock_guard lock(state->mutex);
      ++state->delivered;
    }
    scheduleNext(state, generation);
  });
}

}  // namespace zorb::camera
