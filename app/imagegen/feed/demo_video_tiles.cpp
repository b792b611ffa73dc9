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
std::size_t gClipsInMemory = 0;
}  // namespace

// A clip's frames, shrunk to tile size, and its frame rate.
struct DemoClipPlayer::Frames {
  Frames() { ++gClipsInMemory; }
  ~Frames() { --gClipsInMemory; }
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;
  std::vector<ui::Image> images;
  double frameRate = kDefaultFrameRate;
  double duration() const { return images.empty() ? 0 : images.size() / frameRate; }
};

namespace {

constexpr int kFrameSide = 160;

// The clips read: every clip some player holds is found here, so the tiles
// of one clip (the wall's outgoing and incoming rows among them) share one
// copy of its frames; the last `kDemoClipsKept` read stay held for the wall's
// next arrangement.
struct ClipCache {
  std::map<std::string, std::weak_ptr<const DemoClipPlayer::Frames>> held;
  std::vector<std::shared_ptr<const DemoClipPlayer::Frames>> recent;  // newest last
};

ClipCache& clipCache() {
  static ClipCache cache;
  return cache;
}

// Each picture is decoded and converted straight to tile size, one at a
// time: the clip's pictures at the file's size, all decoded before any was
// shrunk, came to some 14 MB at once for a clip of two seconds, in holes
// between the kept frames that the heap could not give back.
std::shared_ptr<const DemoClipPlayer::Frames> decodeFrames(const std::string& path) {
  auto stream = media::VideoFrameStream::open(path);
  if (!stream) return nullptr;
  auto frames = std::make_shared<DemoClipPlayer::Frames>();
  if ((*stream)->info().frameRate > 0) frames->frameRate = (*stream)->info().frameRate;
  while (true) {
    auto next = (*stream)->next({.maxWidth = kFrameSide, .maxHeight = kFrameSide});
    if (!next) return nullptr;
    if (!*next) break;
    const media::DecodedFrame& f = **next;
    ui::PixelBuffer pixels(f.width, f.height);
    for (std::size_t i = 0; i + 3 < f.bgra.size() && i + 3 < pixels.rgba.size(); i += 4) {
      pixels.rgba[i] = f.bgra[i + 2];
      pixels.rgba[i + 1] = f.bgra[i + 1];
      pixels.rgba[i + 2] = f.bgra[i];
      pixels.rgba[i + 3] = 255;
    }
    frames->images.push_back(ui::Image::fromPixels(std::move(pixels)));
  }
  if (frames->images.empty()) return nullptr;
  return frames;
}

// A clip's first picture alone, at tile size: what a tile shows until it
// plays (the wall's lower rows never do).
std::optional<ui::Image> decodeFirstFrame(const std::string& path) {
  auto stream = media::VideoFrameStream::open(path);
  if (!stream) return std::nullopt;
  auto next = (*stream)->next({.maxWidth = kFrameSide, .maxHeight = kFrameSide});
  if (!next || !*next) return std::nullopt;
  const media::DecodedFrame& f = **next;
  ui::PixelBuffer pixels(f.width, f.height);
  for (std::size_t i = 0; i + 3 < f.bgra.size() && i + 3 < pixels.rgba.size(); i += 4) {
    pixels.rgba[i] = f.bgra[i + 2];
    pixels.rgba[i + 1] = f.bgra[i + 1];
    pixels.rgba[i + 2] = f.bgra[i];
    pixels.rgba[i + 3] = 255;
  }
  return ui::Image::fromPixels(std::move(pixels));
}

std::shared_ptr<const DemoClipPlayer::Frames> readFrames(const std::string& path) {
  auto& cache = clipCache();
  std::shared_ptr<const DemoClipPlayer::Frames> frames;
  if (auto it = cache.held.find(path); it != cache.held.end()) frames = it->second.lock();
  if (!frames) {
    frames = decodeFrames(path);
    if (!frames) return nullptr;
    cache.held[path] = frames;
  }
  std::erase(cache.recent, frames);
  cache.recent.push_back(frames);
  if (cache.recent.size() > kDemoClipsKept) cache.recent.erase(cache.recent.begin());
  std::erase_if(cache.held, [](const auto& entry) { return entry.second.expired(); });
  return frames;
}

}  // namespace

DemoClipPlayer::DemoClipPlayer(std::string path) : path_(std::move(path)) {}

const DemoClipPlayer::Frames* DemoClipPlayer::frames() {
  if (!triedFrames_) {
    triedFrames_ = true;
    frames_ = readFrames(path_);
  }
  return frames_.get();
}

std::size_t DemoClipPlayer::clipsInMemory() { return gClipsInMemory; }

double DemoClipPlayer::duration() const { return frames_ ? frames_->duration() : 0; }

double DemoClipPlayer::frameRate() {
  const Frames* f = frames();
  return f ? f->frameRate : kDefaultFrameRate;
}

double DemoClipPlayer::currentTime(double now) const {
  if (!playing_) return position_;
  const double at = position_ + (now - startedAt_);
  return frames_ ? std::min(at, frames_->duration()) : at;
}

bool DemoClipPlayer::isPlaying(double now) const {
  constexpr double kEndTolerance = 1e-3;
  return playing_ && !(frames_ && currentTime(now) >= frames_->duration() - kEndTolerance);
}

void DemoClipPlayer::pause(double now) {
  position_ = currentTime(now);
  playing_ = false;
}

void DemoClipPlayer::update(bool shouldPlay, double now) {
  // The frames are read once the clip first plays; until then its first
  // picture stands for it.
  if (shouldPlay || hasStarted_) frames();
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
  }
  playing_ = true;
  startedAt_ = now;
  ++playCount_;
}

std::optional<ui::Image> DemoClipPlayer::frame(double now) {
  if (!hasStarted_ && !frames_) {
    if (!triedFirstFrame_) {
      triedFirstFrame_ = true;
      firstFrame_ = decodeFirstFrame(path_);
    }
    return firstFrame_;
  }
  const Frames* f = frames();
  if (!f || f->images.empty()) return std::nullopt;
  // A frame's tick comes a whole number of frames after the start: the
  // sliver the clock's sums may leave short of it still shows that frame.
  constexpr double kTickTolerance = 1e-6;
  const auto index = static_cast<std::size_t>(std::floor(currentTime(now) * f->frameRate + kTickTolerance));
  return f->images[std::min(index, f->images.size() - 1)];
}

ui::Node DemoClipPlayerView(std::shared_ptr<DemoClipPlayer> player, bool shouldPlay,
                            std::shared_ptr<DemoWallBeat> beat) {
  // The flag is applied when it changes; every beat draws the position.
  // Beats come only while the clip plays: paused, ended or unreadable it
  // shows one picture, and a change of the flag evaluates it again.
  auto applied = std::make_shared<std::optional<bool>>();
  auto animating = [player](double now) { return player->duration() > 0 && player->isPlaying(now); };
  return OnDemoWallBeat(std::move(beat), [player, shouldPlay, applied](double now) -> ui::Node {
           if (*applied != shouldPlay) {
             *applied = shouldPlay;
             player->update(shouldPlay, now);
           }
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
                        animating)
      .accessibilityIdentifier("demoClip");
}

ui::Node FlashingVideoView(std::string url, double delay, double cornerRadius, bool playing,
                           std::shared_ptr<DemoWallBeat> beat) {
  return Component([url, delay, cornerRadius, playing, beat](ui::BuildContext& ctx) {
    auto shouldPlay = ctx.state(false);
    auto flash = ctx.state(false);
    auto player = ctx.state(std::make_shared<DemoClipPlayer>(url)).get();
    // The pending flash steps, kept as long as the tile is: the steps hold
    // them weakly, so a tile the wall's next arrangement discards takes its
    // steps with it (a lower row's flash, 999 seconds off, would otherwise
    // outlive it by a quarter of an hour, six more every arrangement).
    auto timers = ctx.state(std::make_shared<std::vector<ui::TimerHandle>>()).get();
    std::weak_ptr<std::vector<ui::TimerHandle>> steps = timers;
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;
    const ui::ShapeSpec outline{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = cornerRadius,
                                .continuous = true};
    return DemoClipPlayerView(player, shouldPlay.get() && playing, beat)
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
  const auto rows = wall.rows();
  std::vector<ui::Node> rowNodes;
  std::string identity;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<ui::Node> tiles;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const double delay = r == 0 ? 1.5 + 0.15 * static_cast<double>(i) : kLowerRowDelay;
      tiles.push_back(
          FlashingVideoView(rows[r][i], delay, kFlashingTileCornerRadius, playing, beat).aspectRatio(1, true).id(rows[r][i]));
      if (r == 0) identity += rows[r][i];
    }
    rowNodes.push_back(HStack({.spacing = 2}, std::move(tiles)));
  }
  // A new arrangement replaces every tile, which then starts over. The
  // identity sits inside the wall's own view: on a node's chain it would
  // stand for the whole chain, so the views its container wraps the wall in
  // (a clip, a frame) would be replaced too.
  return ZStack({VStack({.spacing = 2}, std::move(rowNodes)).maxWidth().id(identity)})
      .accessibilityIdentifier("videosView");
}

}  // namespace zorb::imagegen
