#include "app/root/clip_video_players.h"

#include <memory>
#include <utility>

#include "app/imagegen/library/tile_video_player.h"

namespace zorb::root {

namespace {

class DecodedClipPlayer final : public companions::ClipVideoPlayer,
                                public std::enable_shared_from_this<DecodedClipPlayer> {
 public:
  explicit DecodedClipPlayer(std::shared_ptr<imagegen::DecodedVideoPlayer> player) : player_(std::move(player)) {
    player_->setVolume(0);
  }
  // Loops: at the end, back to the first frame and on, unless paused meanwhile.
  void loop() {
    std::weak_ptr<DecodedClipPlayer> weak = weak_from_this();
    player_->setPlayedToEnd([weak] {
      auto self = weak.lock();
      if (!self || !self->wanted_) return;
      self->player_->seekToZero([weak] {
        if (auto again = weak.lock(); again && again->wanted_) again->player_->play();
      });
    });
  }
  void play() override {
    wanted_ = true;
    if (!player_->isPlaying()) player_->play();
  }
  void pause() override {
    wanted_ = false;
    player_->pause();
  }
  bool isPlaying() const override { return player_->isPlaying(); }
  void setMuted(bool muted) override { player_->setVolume(muted ? 0 : 1); }
  bool isMuted() const override { return player_->volume() == 0; }
  std::shared_ptr<ui::View> view() const override { return player_->layerView(); }

 private:
  std::shared_ptr<imagegen::DecodedVideoPlayer> player_;
  bool wanted_ = false;
};

}  // namespace

companions::ClipVideoPlayerFactory decodedClipPlayers(ui::Timeline& timeline,
                                                      std::function<void(const std::string& line)> logError) {
  return [&timeline, logError = std::move(logError)](
             const std::filesystem::path& url) -> std::shared_ptr<companions::ClipVideoPlayer> {
    auto decoded = imagegen::DecodedVideoPlayer::open(url, timeline);
    if (!decoded) {
      if (logError) logError("the clip " + url.string() + " cannot be played: " + decoded.error().describe());
      return nullptr;
    }
    auto player = std::make_shared<DecodedClipPlayer>(*decoded);
    player->loop();
    return player;
  };
}

}  // namespace zorb::root
