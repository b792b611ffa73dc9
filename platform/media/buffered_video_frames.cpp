#include "platform/media/buffered_video_frames.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/media/video_frame_stream.h"

namespace zorb::media {

struct BufferedVideoFrames::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<DecodedFrame> queue;
  Options options;
  bool stop = false;
  bool ended = false;
  bool rewindWanted = false;
  // Counts rewinds: a frame decoded across one is dropped.
  std::uint64_t generation = 0;
  std::optional<Error> failure;
  std::thread thread;

  // Decodes the frames after the one shown at `firstTime`.
  void decode(std::unique_ptr<VideoFrameStream> stream, double firstTime);
};

void BufferedVideoFrames::Shared::decode(std::unique_ptr<VideoFrameStream> stream, double firstTime) {
  double lastTime = firstTime;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || rewindWanted || (!ended && queue.size() < options.ahead); });
    if (stop) return;
    if (rewindWanted) {
      rewindWanted = false;
      lastTime = firstTime;
      lock.unlock();
      Result<void> back = stream->rewind();
      lock.lock();
      if (!back && !rewindWanted) {
        failure = back.error();
        ended = true;
      }
      continue;
    }
    const VideoFrameStream::Request request{.maxWidth = options.maxWidth,
                                            .maxHeight = options.maxHeight,
                                            .notBefore = lastTime + std::max(options.minInterval, 1e-3),
                                            .rgba = options.rgba};
    const std::uint64_t decoding = generation;
    lock.unlock();
    Result<std::optional<DecodedFrame>> frame = stream->next(request);
    lock.lock();
    if (decoding != generation) continue;
    if (!frame) {
      failure = frame.error();
      ended = true;
    } else if (!*frame) {
      ended = true;
    } else {
      lastTime = (*frame)->time;
      queue.push_back(std::move(**frame));
    }
  }
}

BufferedVideoFrames::BufferedVideoFrames(MediaInfo info, DecodedFrame first, std::shared_ptr<Shared> shared)
    : info_(std::move(info)), first_(std::move(first)), shared_(std::move(shared)) {}

Result<std::unique_ptr<BufferedVideoFrames>> BufferedVideoFrames::open(const std::filesystem::path& file,
                                                                       Options options) {
  auto stream = VideoFrameStream::open(file);
  if (!stream) return stream.error();
  auto first = (*stream)->next({.maxWidth = options.maxWidth, .maxHeight = options.maxHeight, .rgba = options.rgba});
  if (!first) return first.error();
  if (!*first) return Error("media", file.filename().string() + " has no video frames");
  auto shared = std::make_shared<Shared>();
  options.ahead = std::max<std::size_t>(options.ahead, 1);
  shared->options = options;
  MediaInfo info = (*stream)->info();
  Shared* s = shared.get();
  const double firstTime = (*first)->time;
  shared->thread = std::thread(
      [s, firstTime, stream = std::move(*stream)]() mutable { s->decode(std::move(stream), firstTime); });
  return std::unique_ptr<BufferedVideoFrames>(
      new BufferedVideoFrames(std::move(info), std::move(**first), std::move(shared)));
}

BufferedVideoFrames::~BufferedVideoFrames() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
  }
  shared_->wake.notify_all();
  shared_->thread.join();
}

void BufferedVideoFrames::setMaxSize(int maxWidth, int maxHeight) {
  std::lock_guard lock(shared_->mutex);
  shared_->options.maxWidth = maxWidth;
  shared_->options.maxHeight = maxHeight;
}

std::optional<DecodedFrame> BufferedVideoFrames::take(double seconds) {
  std::optional<DecodedFrame> due;
  {
    std::lock_guard lock(shared_->mutex);
    auto& queue = shared_->queue;
    while (!queue.empty() && queue.front().time <= seconds + 1e-9) {
      due = std::move(queue.front());
      queue.pop_front();
    }
  }
  if (due) shared_->wake.notify_all();
  return due;
}

std::optional<double> BufferedVideoFrames::nextTime() const {
  std::lock_guard lock(shared_->mutex);
  if (shared_->queue.empty()) return std::nullopt;
  return shared_->queue.front().time;
}

std::size_t BufferedVideoFrames::queuedCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->queue.size();
}

bool BufferedVideoFrames::reachedEnd() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ended;
}

bool BufferedVideoFrames::finished() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ended && shared_->queue.empty();
}

std::optional<Error> BufferedVideoFrames::failure() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->failure;
}

void BufferedVideoFrames::rewind() {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    shared_->rewindWanted = true;
    shared_->queue.clear();
    shared_->ended = false;
    shared_->failure.reset();
  }
  shared_->wake.notify_all();
}

}  // namespace zorb::media
