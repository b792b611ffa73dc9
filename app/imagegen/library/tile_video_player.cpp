#include "app/imagegen/library/tile_video_player.h"

#include <algorithm>

#include "platform/foundation/url.h"
#include "platform/media/media_reader.h"

namespace zorb::imagegen {

namespace {
constexpr double kMaxSide = 480;
constexpr double kMaxFramesPerSecond = 15;
}  // namespace

std::filesystem::path localVideoPath(const std::string& fileURL) {
  if (!fileURL.starts_with("file://")) return fileURL;
  auto url = foundation::Url::parse(fileURL);
  return url ? std::filesystem::path(url->path()) : std::filesystem::path();
}

Result<std::shared_ptr<DecodedVideoPlayer>> DecodedVideoPlayer::open(const std::filesystem::path& file,
                                                                     ui::Timeline& timeline) {
  auto reader = media::MediaReader::open(file);
  if (!reader) return reader.error();
  if (!(*reader)->info().hasVideo) return Error("media", file.string() + " has no video track");
  auto decoded = (*reader)->decodeVideo();
  if (!decoded) return decoded.error();
  if (decoded->empty()) return Error("media", file.string() + " has no video frames");
  std::vector<Frame> frames;
  double lastKept = -1;
  for (media::DecodedFrame& f : *decoded) {
    // A tile is small: frames are kept at most 480 pixels on their long
    // side and 15 a second, which bounds what a looping tile holds.
    if (lastKept >= 0 && f.time < lastKept + 1.0 / kMaxFramesPerSecond - 1e-6) {
      f.bgra = {};
      continue;
    }
    lastKept = f.time;
    const double scale = std::min(1.0, kMaxSide / std::max(1, std::max(f.width, f.height)));
    const int w = std::max(1, static_cast<int>(f.width * scale));
    const int h = std::max(1, static_cast<int>(f.height * scale));
    ui::PixelBuffer pixels(w, h);
    if (f.bgra.size() >= static_cast<std::size_t>(f.width) * f.height * 4) {
      for (int y = 0; y < h; ++y) {
        const int sy = std::min(f.height - 1, static_cast<int>(y / scale));
        for (int x = 0; x < w; ++x) {
          const int sx = std::min(f.width - 1, static_cast<int>(x / scale));
          // The reader gives BGRA; pictures are RGBA.
          const std::uint8_t* from = &f.bgra[(static_cast<std::size_t>(sy) * f.width + sx) * 4];
          pixels.set(x, y, {from[2], from[1], from[0], from[3]});
        }
      }
    }
    frames.push_back({f.time, ui::Image::fromPixels(std::move(pixels))});
    f.bgra = {};
  }
  const media::MediaInfo& info = (*reader)->info();
  const double frameLength = info.frameRate > 0 ? 1 / info.frameRate : 1.0 / 30;
  const double duration = std::max(info.durationSeconds, frames.back().time + frameLength);
  return std::shared_ptr<DecodedVideoPlayer>(new DecodedVideoPlayer(timeline, std::move(frames), duration));
}

TileVideoPlayerFactory DecodedVideoPlayer::factory(ui::Timeline& timeline) {
  return [&timeline](const std::string& fileURL) -> Result<std::shared_ptr<TileVideoPlayer>> {
    auto player = open(localVideoPath(fileURL), timeline);
    if (!player) return player.error();
    return std::shared_ptr<TileVideoPlayer>(*player);
  };
}

DecodedVideoPlayer::DecodedVideoPlayer(ui::Timeline& timeline, std::vector<Frame> frames, double duration)
    : timeline_(timeline), frames_(std::move(frames)), duration_(duration), view_(std::make_shared<ui::ImageView>()) {
  view_->contentMode = ui::ContentMode::scaleAspectFill;
  view_->setClipsToBounds(true);
  view_->isUserInteractionEnabled = false;
  show(0);
}

void DecodedVideoPlayer::show(std::size_t index) {
  current_ = index;
  view_->setImage(frames_[index].image);
}

void DecodedVideoPlayer::play() {
  if (playing_) return;
  playing_ = true;
  scheduleNext();
}

void DecodedVideoPlayer::pause() {
  playing_ = false;
  timer_.cancel();
}

void DecodedVideoPlayer::seekToZero(std::function<void()> done) {
  timer_.cancel();
  show(0);
  if (playing_) scheduleNext();
  if (done) done();
}

void DecodedVideoPlayer::scheduleNext() {
  const bool last = current_ + 1 >= frames_.size();
  const double until = last ? duration_ : frames_[current_ + 1].time;
  std::weak_ptr<DecodedVideoPlayer> weak = weak_from_this();
  timer_ = timeline_.schedule(std::max(0.0, until - frames_[current_].time), [weak, last] {
    auto self = weak.lock();
    if (!self || !self->playing_) return;
    if (last) {
      // Stays on the last frame, as a player whose item ended.
      self->playing_ = false;
      if (self->playedToEnd_) self->playedToEnd_();
      return;
    }
    self->show(self->current_ + 1);
    self->scheduleNext();
  });
}

}  // namespace zorb::imagegen
