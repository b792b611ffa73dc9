#include "app/imagegen/library/tile_video_player.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/url.h"
#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

namespace {

// How often playback looks for the frame that is due.
constexpr double kTick = 1.0 / 30;

// The decoder writes its frames in a picture's own byte order (RGBA), so a
// frame's bytes become the picture as they are.
ui::Image imageOf(media::DecodedFrame frame) {
  ui::PixelBuffer pixels;
  if (frame.bgra.size() >= static_cast<std::size_t>(frame.width) * frame.height * 4) {
    pixels.width = frame.width;
    pixels.height = frame.height;
    frame.bgra.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    pixels.rgba = std::move(frame.bgra);
  } else {
    pixels = ui::PixelBuffer(frame.width, frame.height);
  }
  return ui::Image::fromPixels(std::move(pixels));
}

}  // namespace

// The player's layer: an image view that tells the player the size, in
// pixels, it is laid out at.
class DecodedVideoPlayer::FrameView final : public ui::ImageView {
 public:
  std::function<void(ui::Size)> resized;
  std::function<void()> movedToWindow;
  void didMoveToWindow() override {
    ui::ImageView::didMoveToWindow();
    if (movedToWindow) movedToWindow();
  }
  void layoutSubviews() override {
    ui::ImageView::layoutSubviews();
    const double scale = traitCollection().displayScale;
    const ui::Size pixels{bounds().width() * scale, bounds().height() * scale};
    if (pixels != laidOut_ && resized) resized(pixels);
    laidOut_ = pixels;
  }

 private:
  ui::Size laidOut_;
};

std::filesystem::path localVideoPath(const std::string& fileURL) {
  if (!fileURL.starts_with("file://")) return fileURL;
  auto url = foundation::Url::parse(fileURL);
  return url ? std::filesystem::path(url->path()) : std::filesystem::path();
}

Result<std::shared_ptr<DecodedVideoPlayer>> DecodedVideoPlayer::open(const std::filesystem::path& file,
                                                                     ui::Timeline& timeline) {
  auto frames = media::BufferedVideoFrames::open(file, {.ahead = kFramesAhead,
                                                        .minInterval = 1.0 / kMaxFramesPerSecond,
                                                        .maxWidth = kDefaultMaxSide,
                                                        .maxHeight = kDefaultMaxSide,
                                                        .rgba = true});
  if (!frames) return frames.error();
  auto player = std::shared_ptr<DecodedVideoPlayer>(new DecodedVideoPlayer(timeline, file, std::move(*frames)));
  std::weak_ptr<DecodedVideoPlayer> weak = player;
  player->view_->resized = [weak](ui::Size pixels) {
    if (auto self = weak.lock()) self->viewResized(pixels);
  };
  player->view_->movedToWindow = [weak] {
    auto self = weak.lock();
    if (self && self->sight_) self->sight_->lookAgain();
  };
  return player;
}

TileVideoPlayerFactory DecodedVideoPlayer::factory(ui::Timeline& timeline) {
  return [&timeline](const std::string& fileURL) -> Result<std::shared_ptr<TileVideoPlayer>> {
    auto player = open(localVideoPath(fileURL), timeline);
    if (!player) return player.error();
    return std::shared_ptr<TileVideoPlayer>(*player);
  };
}

DecodedVideoPlayer::DecodedVideoPlayer(ui::Timeline& timeline, std::filesystem::path file,
                                       std::unique_ptr<media::BufferedVideoFrames> frames)
    : timeline_(timeline),
      file_(std::move(file)),
      frames_(std::move(frames)),
      info_(frames_->info()),
      firstImage_(imageOf(frames_->firstFrame())),
      firstTime_(frames_->firstFrame().time),
      view_(std::make_shared<FrameView>()) {
  frameLength_ = info_.frameRate > 0 ? 1 / info_.frameRate : 1.0 / 30;
  duration_ = std::max(info_.durationSeconds, frames_->firstFrame().time + frameLength_);
  view_->setContentMode(ui::ContentMode::scaleAspectFill);
  view_->setClipsToBounds(true);
  view_->setUserInteractionEnabled(false);
  view_->setImage(firstImage_);
  shownTime_ = frames_->firstFrame().time;
  framesShown_ = 1;
}

DecodedVideoPlayer::~DecodedVideoPlayer() {
  if (sight_) sight_->invalidate();
}

std::shared_ptr<ui::View> DecodedVideoPlayer::layerView() const { return view_; }

std::size_t DecodedVideoPlayer::framesAhead() const { return frames_ ? frames_->queuedCount() : 0; }

bool DecodedVideoPlayer::decodedToEnd() const { return frames_ && frames_->reachedEnd(); }

void DecodedVideoPlayer::viewResized(ui::Size pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || info_.width <= 0 || info_.height <= 0) return;
  // Frames cover the view (aspect fill): the scale that fills both sides.
  const double scale = std::max(pixels.width / info_.width, pixels.height / info_.height);
  maxWidth_ = static_cast<int>(std::ceil(info_.width * scale));
  maxHeight_ = static_cast<int>(std::ceil(info_.height * scale));
  if (frames_) frames_->setMaxSize(maxWidth_, maxHeight_);
}

void DecodedVideoPlayer::waitForSight() {
  timer_.cancel();
  if (!sight_) {
    std::weak_ptr<DecodedVideoPlayer> weak = weak_from_this();
    sight_ = ui::DisplayLink::make<DecodedVideoPlayer>(
        timeline_, weak, [](DecodedVideoPlayer& player, double) { player.cameIntoSight(); }, 1 / kTick);
    sight_->runWhileSeen(view_);
    sight_->start();
  }
  // Never seen yet (a tile made out of sight, as most of a long list's
  // are): its decoder goes at once, before it decodes ahead.
  if (frames_ && !seenOnce_) {
    frames_.reset();
  } else if (frames_) {
    std::weak_ptr<DecodedVideoPlayer> weak = weak_from_this();
    release_ = timeline_.schedule(kReleaseAfter, [weak] {
      if (auto self = weak.lock(); self && !ui::DisplayLink::canBeSeen(*self->view_)) self->frames_.reset();
    });
  }
}

void DecodedVideoPlayer::cameIntoSight() {
  if (sight_) sight_->invalidate();
  sight_.reset();
  release_.cancel();
  if (!playing_) return;
  // The time out of sight is not played.
  lookedAt_ = timeline_.now();
  tick();
}

bool DecodedVideoPlayer::reopen() {
  auto frames = media::BufferedVideoFrames::open(
      file_, {.ahead = kFramesAhead,
              .minInterval = 1.0 / kMaxFramesPerSecond,
              .maxWidth = maxWidth_,
              .maxHeight = maxHeight_,
              .rgba = true});
  if (!frames) {
    // The file went meanwhile: the frame on show stays, as at the end.
    playing_ = false;
    return false;
  }
  frames_ = std::move(*frames);
  position_ = 0;
  view_->setImage(firstImage_);
  shownTime_ = firstTime_;
  ++framesShown_;
  return true;
}

void DecodedVideoPlayer::show(media::DecodedFrame frame) {
  shownTime_ = frame.time;
  view_->setImage(imageOf(std::move(frame)));
  ++framesShown_;
}

void DecodedVideoPlayer::play() {
  ZORB_ASSERT_UI_THREAD();
  if (playing_) return;
  playing_ = true;
  lookedAt_ = timeline_.now();
  tick();
}

void DecodedVideoPlayer::pause() {
  ZORB_ASSERT_UI_THREAD();
  playing_ = false;
  timer_.cancel();
  // A release already under way goes on: the view is still out of sight.
  if (sight_) sight_->invalidate();
  sight_.reset();
  // Paused at the clip's start (opened and not played yet, or sent back
  // there), it has nothing to go on from: its decoder and the frames
  // decoded ahead go now, the first frame stays on show, and playing opens
  // the decoder again at the start. A tile whose video came while its page
  // was hidden held them until it was gone.
  if (position_ == 0) frames_.reset();
}

void DecodedVideoPlayer::seekToZero(std::function<void()> done) {
  timer_.cancel();
  position_ = 0;
  if (playing_) lookedAt_ = timeline_.now();
  if (frames_) frames_->rewind();
  view_->setImage(firstImage_);
  shownTime_ = firstTime_;
  ++framesShown_;
  if (playing_) scheduleTick();
  if (done) done();
}

void DecodedVideoPlayer::tick() {
  if (!playing_) return;
  if (!ui::DisplayLink::canBeSeen(*view_)) return waitForSight();
  seenOnce_ = true;
  if (!frames_ && !reopen()) return;
  const double now = timeline_.now();
  position_ += std::max(0.0, now - lookedAt_);
  lookedAt_ = now;
  const double at = position_;
  if (auto due = frames_->take(at)) show(std::move(*due));
  if (frames_->finished() && at >= std::max(duration_, shownTime_ + frameLength_) - 1e-9) {
    // Stays on the last frame, as a player whose item ended.
    playing_ = false;
    if (playedToEnd_) playedToEnd_();
    return;
  }
  scheduleTick();
}

void DecodedVideoPlayer::scheduleTick() {
  // The next frame's time when it is decoded, else a tick later.
  const double at = position_;
  double delay = kTick;
  if (!frames_) {
    timer_ = timeline_.schedule(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->tick();
    });
    return;
  }
  if (auto next = frames_->nextTime()) delay = std::clamp(*next - at, 0.0, kTick);
  if (frames_->finished()) delay = std::clamp(std::max(duration_, shownTime_ + frameLength_) - at, 0.0, kTick);
  std::weak_ptr<DecodedVideoPlayer> weak = weak_from_this();
  timer_ = timeline_.schedule(delay, [weak] {
    if (auto self = weak.lock()) self->tick();
  });
}

}  // namespace zorb::imagegen
