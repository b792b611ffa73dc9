// The demo video wall's views: DemoClipPlayer, a muted player of one demo
// clip timed on the window's timeline; DemoClipPlayerView, the player's
// current frame filling its tile (aspect fill); FlashingVideoView, one tile
// that flashes white and starts playing `delay` seconds after it comes on
// screen and pauses when it leaves; and VideosView, the wall's three rows
// of three square tiles of which only the top row plays. A wall told not
// to play (the app is off the screen) pauses its tiles, which then ask for
// no frames; told to play again, a paused clip starts over.
//
// The player plays a clip once to its end and stays paused there; asked to
// play again while not playing, it starts over from the beginning. Until
// it first plays, the clip's first frame, decoded alone, stands for it (the
// wall's lower rows never play); playing, it decodes each picture at tile
// size (the decoder scales it and writes it in the picture's byte order,
// so no pixel is touched again on its way to the screen) as it falls due,
// as a platform player streams its file, so that a player holds one
// decoder and a picture or two, and none once the clip
// has ended or paused (a paused clip shows the picture it stopped at, and
// starts over when it plays again). Given the timeline its times come
// from, a player also lets its decoder go when the clip's time runs out
// while nothing asks for its frames (its tile out of sight, where the
// wall's beat rests): it keeps the clip's last picture, as a tile seen
// at the end does. A tile that finds itself out of sight when it is built
// (under another page, off the screen: its flash came there, or the wall
// turned there) lets its player's decoder go, and its clip's time runs on;
// its beat then waits for the card to be seen, and the tile shows the
// picture due then.
//
// Main loop only.
//
//   Node wall = VideosView(wall);   // wall: a DemoVideoWall the owner redraws from
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/feed/demo_video_wall.h"
#include "app/imagegen/feed/demo_wall_beat.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

// The first pictures of a wall's clips, each decoded once at the side its
// tiles ask for and kept while the wall's view is: the tiles of each new
// arrangement, made after the ones they replace are gone, take theirs
// from here instead of opening the file again. The wall's lower rows show
// these pictures anyway, so keeping them holds no more than they do.
class DemoClipFirstFrames {
 public:
  // `path`'s first picture at most `side` pixels a side (none for a clip
  // that cannot be read); a new side for a path replaces its picture.
  std::optional<ui::Image> get(const std::string& path, int side);
  // How many first pictures have been decoded, a file opened for each,
  // by any player.
  static std::size_t decoded();

 private:
  std::map<std::string, std::pair<int, std::optional<ui::Image>>> frames_;
};

class DemoClipPlayer {
 public:
  // `timeline` (optional) is the clock of the times passed in; it must
  // outlive the player.
  explicit DemoClipPlayer(std::string path, ui::Timeline* timeline = nullptr);
  ~DemoClipPlayer();
  DemoClipPlayer(const DemoClipPlayer&) = delete;
  DemoClipPlayer& operator=(const DemoClipPlayer&) = delete;

  const std::string& path() const { return path_; }
  // The most pixels a side of its pictures has (kDemoFrameSide at first).
  // A new side takes effect from the next picture decoded; a clip that has
  // not played decodes its first picture again at that side.
  void setFrameSide(int pixels);
  int frameSide() const { return frameSide_; }
  // The side its pictures need for a tile of `tile` points drawn at
  // `scale` pixels a point: the tile's pixels, at most kDemoFrameSide; 0
  // for a tile not laid out yet.
  static int frameSideFor(ui::Size tile, double scale);
  // The container's flag applied when it differs from the one applied
  // last (update below); a view built again with the same flag changes
  // nothing.
  void apply(bool shouldPlay, double now);
  // The container's flag: true starts playing (from the start on the first
  // time or after the end), false pauses; `now` is the timeline's time.
  void update(bool shouldPlay, double now);
  void pause(double now);
  // Whether its tile can be seen (true at first). Out of sight a playing
  // clip's time runs on but it holds no decoder: one it holds goes, and
  // one that starts playing unseen lets its decoder go once it has read
  // the clip's length. Seen again, the next frame asked for opens the clip
  // anew and shows the picture due then (decoding, without converting,
  // those before it); one that ended meanwhile shows its last picture.
  void setSeen(bool seen);
  // Seconds into the clip, and whether it is playing (false at the end, and
  // within a millisecond of it: a timer for so short a rest of the clip
  // could come due without the clock moving on).
  double currentTime(double now) const;
  bool isPlaying(double now) const;
  bool hasStarted() const { return hasStarted_; }
  // Whether the picture shown may be behind the one due: its decoder went
  // out of sight while the clip's time ran on (setSeen).
  bool isBehind() const { return behind_; }
  int playCount() const { return playCount_; }
  // The clip's length once it first played (0 before, or unreadable).
  double duration() const;
  // The clip's frames a second (the file is read for it; 30 for a clip
  // that cannot be read).
  double frameRate();
  // Where its first picture comes from (by default, its own decoder).
  void setFirstFrames(std::shared_ptr<DemoClipFirstFrames> frames) { firstFrames_ = std::move(frames); }
  // The frame at `now`: the first frame until the clip plays; then the one
  // due, decoded as it falls due; none for a clip that cannot be read.
  std::optional<ui::Image> frame(double now);
  // How many players hold a decoder now: those of the clips playing (one
  // that played to its end or paused lets its decoder go).
  static std::size_t decodersOpen();

 private:
  struct Decoder;
  bool openDecoder();
  // Once the clip's time has run out: its last picture decoded, the
  // decoder goes.
  void endUnseen();

  std::string path_;
  ui::Timeline* timeline_ = nullptr;
  int frameSide_;
  std::optional<bool> applied_;
  // Comes due when the clip's time runs out while it plays.
  ui::TimerHandle end_;
  bool hasStarted_ = false;
  bool playing_ = false;
  double position_ = 0;
  double startedAt_ = 0;
  int playCount_ = 0;
  double frameRate_ = 30;
  double duration_ = 0;
  std::unique_ptr<Decoder> decoder_;
  bool unreadable_ = false;
  bool seen_ = true;
  // The decoder went while the clip's time ran on: the picture shown may
  // be behind the one due.
  bool behind_ = false;
  std::optional<ui::Image> shown_;
  std::shared_ptr<DemoClipFirstFrames> firstFrames_;
  std::optional<ui::Image> firstFrame_;
  bool triedFirstFrame_ = false;
};
// The most pixels a side of a tile's pictures has: a phone's tile at its
// screen's scale shows no more than this.
inline constexpr int kDemoFrameSide = 160;
inline constexpr double kFlashingTileCornerRadius = 4;
inline constexpr double kFlashIn = 0.05;
inline constexpr double kFlashHold = 0.12;
inline constexpr double kLowerRowDelay = 999;

// The current frame of `player`, drawn again on each beat of `beat` (the
// frame due at the beat's time) while it plays and not at all otherwise;
// with no beat given, on a beat of its own.
ui::Node DemoClipPlayerView(std::shared_ptr<DemoClipPlayer> player, bool shouldPlay,
                            std::shared_ptr<DemoWallBeat> beat = nullptr);
// Its clip's pictures are decoded at the tile's size in the pixels its
// window draws (its traits' display scale), at most kDemoFrameSide.
ui::Node FlashingVideoView(std::string url, double delay, double cornerRadius, bool playing = true,
                           std::shared_ptr<DemoWallBeat> beat = nullptr,
                           std::shared_ptr<DemoClipFirstFrames> firstFrames = nullptr);
// The rows of `wall` as they stand; empty rows before it starts. Its tiles
// draw on `beat`.
ui::Node VideosView(const DemoVideoWall& wall, bool playing = true, std::shared_ptr<DemoWallBeat> beat = nullptr);

}  // namespace zorb::imagegen
