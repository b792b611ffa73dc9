#include "app/imagegen/feed/demo_video_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/media/media_reader.h"
#include "platform/media/video_frame_stream.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

// The frame rate of a clip whose file gives none.
constexpr double kDefaultFrameRate = 30;

namespace {

// A frame's time comes a whole number of frames after the start: the
// sliver the clock's sums may leave short of it still shows that frame.
constexpr double kTickTolerance = 1e-6;

std::size_t gDecodersOpen = 0;
std::size_t gFirstFramesDecoded = 0;

// The decoder writes a frame in a picture's own byte order (RGBA), so its
// bytes become the picture as they are.
ui::Image imageOf(media::DecodedFrame f) {
  ui::PixelBuffer pixels;
  pixels.width = f.width;
  pixels.height = f.height;
  f.bgra.resize(static_cast<std::size_t>(f.width) * f.height * 4);
  pixels.rgba = std::move(f.bgra);
  return ui::Image::fromPixels(std::move(pixels));
}

// A tile's frames: at most `side` pixels a side, in a picture's byte order.
// `notBefore`: the pictures shown before it are decoded but not converted.
media::VideoFrameStream::Request tileRequest(int side, double notBefore = 0) {
  return {.maxWidth = side, .maxHeight = side, .notBefore = notBefore, .rgba = true};
}

// A clip's first picture alone, at tile size: what a tile shows until it
// plays (the wall's lower rows never do).
std::optional<ui::Image> decodeFirstFrame(const std::string& path, int side) {
  ++gFirstFramesDecoded;
  auto stream = media::VideoFrameStream::open(path);
  if (!stream) return std::nullopt;
  auto next = (*stream)->next(tileRequest(side));
  if (!next || !*next) return std::nullopt;
  return imageOf(std::move(**next));
}

}  // namespace

std::optional<ui::Image> DemoClipFirstFrames::get(const std::string& path, int side) {
  auto found = frames_.find(path);
  if (found != frames_.end() && found->second.first == side) return found->second.second;
  auto frame = decodeFirstFrame(path, side);
  frames_[path] = {side, frame};
  return frame;
}

std::size_t DemoClipFirstFrames::decoded() { return gFirstFramesDecoded; }

// The clip's pictures as it plays: decoded one at a time, at tile size,
// when they fall due, and the one decoded ahead of its time.
struct DemoClipPlayer::Decoder {
  explicit Decoder(std::unique_ptr<media::VideoFrameStream> s) : stream(std::move(s)) { ++gDecodersOpen; }
  ~Decoder() { --gDecodersOpen; }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  std::unique_ptr<media::VideoFrameStream> stream;
  std::optional<media::DecodedFrame> ahead;
  bool ended = false;
};

DemoClipPlayer::DemoClipPlayer(std::string path, ui::Timeline* timeline)
    : path_(std::move(path)), timeline_(timeline), frameSide_(kDemoFrameSide) {}
DemoClipPlayer::~DemoClipPlayer() = default;

int DemoClipPlayer::frameSideFor(ui::Size tile, double scale) {
  const double pixels = std::max(tile.width, tile.height) * (scale > 0 ? scale : 1);
  if (!(pixels > 0)) return 0;
  return std::min(kDemoFrameSide, static_cast<int>(std::ceil(pixels - 1e-6)));
}

void DemoClipPlayer::setFrameSide(int pixels) {
  pixels = std::clamp(pixels, 1, kDemoFrameSide);
  if (pixels == frameSide_) return;
  frameSide_ = pixels;
  // A first picture shown at the old side gives way to one at the new.
  if (!hasStarted_ && triedFirstFrame_) {
    triedFirstFrame_ = false;
    firstFrame_.reset();
  }
}

void DemoClipPlayer::apply(bool shouldPlay, double now) {
  if (applied_ == shouldPlay) return;
  applied_ = shouldPlay;
  update(shouldPlay, now);
}

std::size_t DemoClipPlayer::decodersOpen() { return gDecodersOpen; }

bool DemoClipPlayer::openDecoder() {
  if (decoder_) return true;
  if (unreadable_) return false;
  auto stream = media::VideoFrameStream::open(path_);
  if (!stream) {
    unreadable_ = true;
    return false;
  }
  const media::MediaInfo& info = (*stream)->info();
  if (info.frameRate > 0) frameRate_ = info.frameRate;
  decoder_ = std::make_unique<Decoder>(std::move(*stream));
  if (duration_ == 0) duration_ = std::max(info.durationSeconds, 1 / frameRate_);
  return true;
}

double DemoClipPlayer::duration() const { return duration_; }

double DemoClipPlayer::frameRate() {
  if (!decoder_ && duration_ == 0) openDecoder();
  return frameRate_;
}

double DemoClipPlayer::currentTime(double now) const {
  if (!playing_) return position_;
  const double at = position_ + (now - startedAt_);
  return duration_ > 0 ? std::min(at, duration_) : at;
}

bool DemoClipPlayer::isPlaying(double now) const {
  constexpr double kEndTolerance = 1e-3;
  return playing_ && !(duration_ > 0 && currentTime(now) >= duration_ - kEndTolerance);
}

void DemoClipPlayer::setSeen(bool seen) {
  if (seen == seen_) return;
  seen_ = seen;
  if (seen || !decoder_) return;
  // Out of sight the clip's time runs on, but nothing it decodes would be
  // seen: the decoder goes, and the picture due is decoded anew once the
  // tile is seen again.
  decoder_.reset();
  behind_ = true;
}

void DemoClipPlayer::pause(double now) {
  position_ = currentTime(now);
  playing_ = false;
  end_.cancel();
  // Asked to play again it starts over, so nothing the decoder holds is
  // of use until then: it goes now, and the picture on show stays.
  decoder_.reset();
  behind_ = false;
}

void DemoClipPlayer::update(bool shouldPlay, double now) {
  if (!shouldPlay) {
    pause(now);
    return;
  }
  if (!hasStarted_) {
    hasStarted_ = true;
  } else if (isPlaying(now)) {
    return;
  } else {
    position_ = 0;  // ended or paused: from the beginning
    if (decoder_) {
      if (decoder_->stream->rewind()) {
        decoder_->ahead.reset();
        decoder_->ended = false;
      } else {
        decoder_.reset();
      }
    }
    shown_.reset();
  }
  behind_ = false;
  if (!openDecoder()) return;
  playing_ = true;
  startedAt_ = now;
  ++playCount_;
  // Started out of sight (its flash came under another page): the clip's
  // length is known, and its pictures wait until it is seen.
  if (!seen_) {
    decoder_.reset();
    behind_ = true;
  }
  // A tile seen to the end lets its decoder go on its last beat; one out of
  // sight is asked for no frame then, so its decoder goes here.
  if (timeline_) end_ = timeline_->schedule(duration_ + kTickTolerance, [this] { endUnseen(); });
}

void DemoClipPlayer::endUnseen() {
  if (decoder_ && !isPlaying(timeline_->now())) frame(timeline_->now());
}

std::optional<ui::Image> DemoClipPlayer::frame(double now) {
  // Seen again after its decoder went out of sight: the clip opens again,
  // its pictures before the one due now decoded but not converted.
  double skipTo = 0;
  if (behind_ && seen_ && hasStarted_) {
    behind_ = false;
    if (openDecoder()) skipTo = std::max(0.0, currentTime(now) - 1 / frameRate_ - kTickTolerance);
  }
  if (!hasStarted_ || (!decoder_ && !shown_)) {
    if (!triedFirstFrame_) {
      triedFirstFrame_ = true;
      firstFrame_ = firstFrames_ ? firstFrames_->get(path_, frameSide_) : decodeFirstFrame(path_, frameSide_);
    }
    if (!hasStarted_ || !decoder_) return firstFrame_;
  }
  if (decoder_) {
    const double at = currentTime(now);
    // Every picture due by now, in order; the last of them shows.
    while (!decoder_->ended) {
      if (!decoder_->ahead) {
        auto next = decoder_->stream->next(tileRequest(frameSide_, std::exchange(skipTo, 0.0)));
        if (!next || !*next) {
          decoder_->ended = true;
          break;
        }
        decoder_->ahead = std::move(**next);
      }
      if (shown_ && decoder_->ahead->time > at + kTickTolerance) break;
      shown_ = imageOf(std::move(*decoder_->ahead));
      decoder_->ahead.reset();
    }
    // Played to its end: the last picture stays, the decoder goes.
    if (decoder_->ended && !isPlaying(now)) decoder_.reset();
  }
  return shown_ ? shown_ : firstFrame_;
}

ui::Node DemoClipPlayerView(std::shared_ptr<DemoClipPlayer> player, bool shouldPlay,
                            std::shared_ptr<DemoWallBeat> beat) {
  // The flag is applied when it changes; every beat draws the position.
  // Beats come only while the clip plays: paused, ended or unreadable it
  // shows one picture, and a change of the flag evaluates it again. A clip
  // that ran on out of sight waits for a beat too (the beat runs only once
  // the card is seen), so that the picture due shows when it is.
  auto animating = [player](double now) {
    return player->duration() > 0 && (player->isPlaying(now) || player->isBehind());
  };
  return OnDemoWallBeat(std::move(beat), [player, shouldPlay](double now) -> ui::Node {
           player->apply(shouldPlay, now);
           auto picture = player->frame(now);
           if (!picture) return ColorNode(ui::Color::gray(0.15));
           // The picture fills the tile (aspect fill, its frames opaque):
           // nothing under it shows, so nothing is drawn under it on each
           // of its frames.
           return ImageNode(*picture)
               .resizable()
               .aspectRatio(std::nullopt, true)
               .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
               .clipped();
         },
                        animating, [player](bool seen) { player->setSeen(seen); })
      .accessibilityIdentifier("demoClip");
}

ui::Node FlashingVideoView(std::string url, double delay, double cornerRadius, bool playing,
                           std::shared_ptr<DemoWallBeat> beat, std::shared_ptr<DemoClipFirstFrames> firstFrames) {
  return Component([url, delay, cornerRadius, playing, beat, firstFrames](ui::BuildContext& ctx) {
    auto shouldPlay = ctx.state(false);
    auto flash = ctx.state(false);
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;
    auto player = ctx.state(std::make_shared<DemoClipPlayer>(url, timeline)).get();
    player->setFirstFrames(firstFrames);
    // The pending flash steps, kept as long as the tile is: the steps hold
    // them weakly, so a tile the wall's next arrangement discards takes its
    // steps with it (a lower row's flash, 999 seconds off, would otherwise
    // outlive it by a quarter of an hour, six more every arrangement).
    auto timers = ctx.state(std::make_shared<std::vector<ui::TimerHandle>>()).get();
    std::weak_ptr<std::vector<ui::TimerHandle>> steps = timers;
    const ui::ShapeSpec outline{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = cornerRadius,
                                .continuous = true};
    // The pictures are decoded at the tile's size in the pixels its window
    // draws, so that none is scaled again on its way to the screen.
    const double scale = ctx.traits().displayScale;
    const bool plays = shouldPlay.get() && playing;
    return GeometryReader([player, plays, beat, scale](const ui::GeometryProxy& tile) {
             if (const int side = DemoClipPlayer::frameSideFor(tile.size, scale); side > 0) player->setFrameSide(side);
             return DemoClipPlayerView(player, plays, beat);
           })
        .overlay(ColorNode(ui::Color::white())
                     .accessibilityIdentifier("demoClip.flash")
                     .opacity(0.5 * (flash.get() ? 1 : 0)))
        .onAppear([timeline, steps, delay, shouldPlay, flash] {
          auto pending = steps.lock();
          if (!timeline || !pending) return;
          // Not withdrawn when the tile leaves the screen: the flash still comes.
          pending->push_back(timeline->schedule(delay, [timeline, steps, shouldPlay, flash] {
            flash.set(true);
            if (auto pending = steps.lock()) {
              pending->push_back(timeline->schedule(kFlashHold, [shouldPlay, flash] {
                flash.set(false);
                shouldPlay.set(true);
              }));
            }
          }));
        })
        .onDisappear([shouldPlay] { shouldPlay.set(false); })
        .clipShape(outline);
  });
}

ui::Node VideosView(const DemoVideoWall& wall, bool playing, std::shared_ptr<DemoWallBeat> beat) {
  return Component([rows = wall.rows(), playing, beat](ui::BuildContext& ctx) {
    // Kept while the wall's view is, over its arrangements.
    auto firstFrames = ctx.state(std::make_shared<DemoClipFirstFrames>()).get();
    std::vector<ui::Node> rowNodes;
    std::string identity;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<ui::Node> tiles;
      for (std::size_t i = 0; i < rows[r].size(); ++i) {
        const double delay = r == 0 ? 1.5 + 0.15 * static_cast<double>(i) : kLowerRowDelay;
        tiles.push_back(FlashingVideoView(rows[r][i], delay, kFlashingTileCornerRadius, playing, beat, firstFrames)
                            .aspectRatio(1, true)
                            .id(rows[r][i]));
        if (r == 0) identity += rows[r][i];
      }
      rowNodes.push_back(HStack({.spacing = 2}, std::move(tiles)));
    }
    // A new arrangement replaces every tile, which then starts over. The
    // identity sits inside the wall's own view: on a node's chain it would
    // stand for the whole chain, so the views its container wraps the wall
    // in (a clip, a frame) would be replaced too.
    return ZStack({VStack({.spacing = 2}, std::move(rowNodes)).maxWidth().id(identity)});
  })
      .accessibilityIdentifier("videosView");
}

}  // namespace zorb::imagegen
