// TileVideoPlayer: the muted video a media tile plays over its picture: play,
// pause, a seek back to the start, a call when playback reaches the end, and
// the view that shows the frames (the player's layer).
//
// DecodedVideoPlayer is the one the app uses. Opening probes the local file
// and decodes its first frame, which shows at once; the frames after it are
// decoded a few ahead of playback on a decoder thread of their own, at most
// 15 a second and at the size the view shows them (fitted to cover the view
// in pixels; at most 480 pixels on the long side until the view has a
// size). Playback follows the timeline; a frame the decoder has not made in
// time is skipped, as a player drops late frames. It stops at the last
// frame, like a player whose item ended; the tile loops by seeking to the
// start and playing.
//
// Playback goes on only while its view can be seen (ui::DisplayLink::
// canBeSeen): out of sight it holds its place and waits, asking nothing of
// the timeline, and a second later (at once when it was never seen) lets
// its decoder and the frames decoded ahead go, keeping the frame on show. Back in sight it goes on, from the
// start of the clip when its decoder went (a feed or a viewer holds many
// tiles and shows a few). Paused at the start (before it first plays, or
// after a seek back there) it lets its decoder go at once.
//
// Lives on the main loop, which never decodes after the first frame. The
// playback timer holds the player weakly.
//
//   auto player = DecodedVideoPlayer::open("/tmp/clip.mp4", timeline);
//   tile->container().addSubview((*player)->layerView());
//   (*player)->play();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/buffered_video_frames.h"
#include "platform/runtime/result.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/timeline.h"

namespace zorb::ui {
class DisplayLink;
}

namespace zorb::imagegen {

class TileVideoPlayer {
 public:
  virtual ~TileVideoPlayer() = default;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual bool isPlaying() const = 0;
  virtual double volume() const = 0;
  virtual void setVolume(double volume) = 0;
  // Back to the first frame; `done` runs once it is shown.
  virtual void seekToZero(std::function<void()> done) = 0;
  // Runs each time playback reaches the end.
  virtual void setPlayedToEnd(std::function<void()> handler) = 0;
  // The view showing the current frame, filling its frame (aspect fill).
  virtual std::shared_ptr<ui::View> layerView() const = 0;
};

// Makes a player for a local file URL ("file://..." or a plain path); an
// error when the file cannot be played.
using TileVideoPlayerFactory = std::function<Result<std::shared_ptr<TileVideoPlayer>>(const std::string& fileURL)>;

class DecodedVideoPlayer final : public TileVideoPlayer, public std::enable_shared_from_this<DecodedVideoPlayer> {
 public:
  static constexpr int kDefaultMaxSide = 480;
  static constexpr double kMaxFramesPerSecond = 15;
  static constexpr std::size_t kFramesAhead = 3;

  static Result<std::shared_ptr<DecodedVideoPlayer>> open(const std::filesystem::path& file, ui::Timeline& timeline);
  // A factory of these players on `timeline`.
  static TileVideoPlayerFactory factory(ui::Timeline& timeline);
  ~DecodedVideoPlayer() override;

  void play() override;
  void pause() override;
  bool isPlaying() const override { return playing_; }
  double volume() const override { return volume_; }
  void setVolume(double volume) override { volume_ = volume; }
  void seekToZero(std::function<void()> done) override;
  void setPlayedToEnd(std::function<void()> handler) override { playedToEnd_ = std::move(handler); }
  std::shared_ptr<ui::View> layerView() const override;

  // Seconds into the clip, as of the last look for a due frame (playback
  // looks at most a 30th of a second apart).
  double position() const { return position_; }
  double duration() const { return duration_; }
  // The frame on show: its time in the clip, and how many were shown.
  double shownTime() const { return shownTime_; }
  std::size_t framesShown() const { return framesShown_; }
  // Frames decoded ahead and not shown yet, and whether the decoder has
  // made every frame up to the end (none and false while it is let go).
  std::size_t framesAhead() const;
  bool decodedToEnd() const;
  // Whether the decoder is open: it is let go a while after the view went
  // out of sight.
  bool isDecoding() const { return frames_ != nullptr; }
  // How long out of sight before the decoder goes.
  static constexpr double kReleaseAfter = 1.0;

 private:
  class FrameView;
  DecodedVideoPlayer(ui::Timeline& timeline, std::filesystem::path file,
                     std::unique_ptr<media::BufferedVideoFrames> frames);
  void show(media::DecodedFrame frame);
  void viewResized(ui::Size pixels);
  void tick();
  void scheduleTick();
  void waitForSight();
  void cameIntoSight();
  bool reopen();

  ui::Timeline& timeline_;
  std::filesystem::path file_;
  std::unique_ptr<media::BufferedVideoFrames> frames_;
  media::MediaInfo info_;
  // The size frames are decoded at (0: the default), for a reopened decoder.
  int maxWidth_ = kDefaultMaxSide;
  int maxHeight_ = kDefaultMaxSide;
  // Watches the view while it is out of sight; the decoder's release.
  std::shared_ptr<ui::DisplayLink> sight_;
  ui::TimerHandle release_;
  bool seenOnce_ = false;
  ui::Image firstImage_;
  double firstTime_ = 0;
  double duration_;
  double frameLength_;
  std::shared_ptr<FrameView> view_;
  bool playing_ = false;
  // Moved on by the timeline's time between looks while playing; pausing
  // keeps it and reads no time, so the timeline may be gone by then.
  double position_ = 0;
  double lookedAt_ = 0;
  double shownTime_ = 0;
  std::size_t framesShown_ = 0;
  double volume_ = 1;
  std::function<void()> playedToEnd_;
  ui::TimerHandle timer_;
};

// "file:///a/b.mp4" -> "/a/b.mp4"; a plain path as it is.
std::filesystem::path localVideoPath(const std::string& fileURL);

}  // namespace zorb::imagegen
