// TileVideoPlayer: the muted video a media tile plays over its picture: play,
// pause, a seek back to the start, a call when playback reaches the end, and
// the view that shows the frames (the player's layer).
//
// DecodedVideoPlayer is the one the app uses: it decodes a local video file
// once with the media reader, keeps its frames (at most 480 pixels on the
// long side, 15 a second), and shows them on the timeline at the file's
// pace. It stops at the last frame, like a player
// whose item ended; the tile loops by seeking to the start and playing.
//
// Lives on the main loop. The frame timer holds the player weakly.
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

#include "platform/runtime/result.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/timeline.h"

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
  static Result<std::shared_ptr<DecodedVideoPlayer>> open(const std::filesystem::path& file, ui::Timeline& timeline);
  // A factory of these players on `timeline`.
  static TileVideoPlayerFactory factory(ui::Timeline& timeline);

  void play() override;
  void pause() override;
  bool isPlaying() const override { return playing_; }
  double volume() const override { return volume_; }
  void setVolume(double volume) override { volume_ = volume; }
  void seekToZero(std::function<void()> done) override;
  void setPlayedToEnd(std::function<void()> handler) override { playedToEnd_ = std::move(handler); }
  std::shared_ptr<ui::View> layerView() const override { return view_; }

  std::size_t frameCount() const { return frames_.size(); }
  std::size_t currentFrame() const { return current_; }
  double duration() const { return duration_; }

 private:
  struct Frame {
    double time = 0;
    ui::Image image;
  };
  DecodedVideoPlayer(ui::Timeline& timeline, std::vector<Frame> frames, double duration);
  void show(std::size_t index);
  void scheduleNext();

  ui::Timeline& timeline_;
  std::vector<Frame> frames_;
  double duration_;
  std::shared_ptr<ui::ImageView> view_;
  std::size_t current_ = 0;
  bool playing_ = false;
  double volume_ = 1;
  std::function<void()> playedToEnd_;
  ui::TimerHandle timer_;
};

// "file:///a/b.mp4" -> "/a/b.mp4"; a plain path as it is.
std::filesystem::path localVideoPath(const std::string& fileURL);

}  // namespace zorb::imagegen
