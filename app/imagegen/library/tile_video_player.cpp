#include "app/imagegen/library/tile_video_player.h"

#include <algorithm>

#include "platform/foundation/url.h"
#include "platform/media/media_reader.h"

namespace zorb::imagegen {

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
  frames.reserve(decoded->size());
  for (media::DecodedFrame& f : *decoded) {
    ui::PixelBuffer pixels(f.width, f.height);
    // The reader gives BGRA; pictures are RGBA.
    for (std::size_t i = 0; i + 3 < f.bgra.size() && i + 3 < pixels.rgba.size(); i += 4) {
      pixels.rgba[i] = f.bgra[i + 2];
      pixels.rgba[i + 1] = f.bgra[i + 1];
      pixels.rgba[i + 2] = f.bgra[i];
      pixels.rgba[i + 3] = f.bgra[i + 3];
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
