// LumoraLightboxVideoViewModel: the sound and motion of the one item a
// lightbox shows: the video player, the player of the selected generated
// sound track and a text-to-speech player, kept in step (same time, same
// volume, started, paused and looped together), and the state the video
// controls show (video or picture, speaker, track list, selected track).
//
// Playback is allowed while all five gate flags are true (the item is the
// displayed one, the media is in view, the video side is chosen, the app is
// active, the controller allows playback); every change of a flag starts or
// pauses all players. The speaker sets every volume to 1 or 0 (muting never
// pauses). While the video has its own sound the track list is empty; the
// last list handed in comes back when that changes.
//
// Lives on the main loop; its subscriptions deliver one loop turn after a
// value is sent and hold the model weakly. Diagnostic lines go to the given
// stream (standard error by default). It plays local files only.
//
//   auto model = LumoraLightboxVideoViewModel::make(loop);
//   model->setPlayer(videoPlayer);  // the controller, once the file is ready
//   model->isShowingVideo.send(true);
//   model->updateAudioTracks({{"0", "file:///tmp/a.m4a"}});
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/imagegen/viewer/local_audio.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/media/clock_player.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::imagegen {

class LumoraLightboxVideoViewModel : public std::enable_shared_from_this<LumoraLightboxVideoViewModel> {
 public:
  using Player = media::ClockPlayer;

  static std::shared_ptr<LumoraLightboxVideoViewModel> make(runtime::MainLoop& loop, std::ostream* log = nullptr);
  virtual ~LumoraLightboxVideoViewModel();
  LumoraLightboxVideoViewModel(const LumoraLightboxVideoViewModel&) = delete;
  LumoraLightboxVideoViewModel& operator=(const LumoraLightboxVideoViewModel&) = delete;

  std::optional<LumoraImage> image;
  const std::shared_ptr<Player>& player() const { return player_; }
  const std::shared_ptr<Player>& audioPlayer() const { return audioPlayer_; }
  const std::shared_ptr<Player>& ttsAudioPlayer() const { return ttsAudioPlayer_; }
  // The controller's video player, once its file is ready. Its end of
  // playback reaches `playerDidFinishPlaying` until `stopAllPlayback`.
  void setPlayer(std::shared_ptr<Player> player);

  runtime::CurrentValueSubject<bool> hasVideo{false};
  runtime::PassthroughSubject<std::monostate> loadMoreAudio;
  // Sent each time `startAllPlayback` has set the video player playing.
  runtime::PassthroughSubject<std::monostate> playbackStarted;
  runtime::CurrentValueSubject<bool> isCurrentLightboxDisplayedImage{true};
  runtime::CurrentValueSubject<bool> isLightboxMediaInView{true};
  runtime::CurrentValueSubject<bool> isShowingVideo{false};
  runtime::CurrentValueSubject<bool> isAppActive{true};
  runtime::CurrentValueSubject<bool> isPlayingControl{true};
  runtime::CurrentValueSubject<bool> videoIncludesAudio{false};
  runtime::CurrentValueSubject<bool> speakerOn{true};
  runtime::CurrentValueSubject<std::vector<LocalAudio>> localAudioURLs{std::vector<LocalAudio>{}};
  runtime::CurrentValueSubject<std::optional<LocalAudio>> selectedAudioURL{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> ttsAudioURL{std::nullopt};

  runtime::MainLoop& loop() const { return loop_; }
  const std::optional<std::string>& requestedTrackID() const { return requestedTrackID_; }
  const std::vector<LocalAudio>& savedLocalAudioURLs() const { return savedLocalAudioURLs_; }
  // All five gate flags true.
  bool gateOpen() const;

  // Moves the sound players to the video's time and plays all three.
  virtual void startAllPlayback();
  // Stops and releases the three players; flags, tracks and selection stay.
  virtual void stopAllPlayback();
  // A new track list from the controller; hidden while the video has sound.
  virtual void updateAudioTracks(const std::vector<LocalAudio>& tracks);
  // Publishes `tracks` and resolves the selection against them.
  virtual void applyAudioTracks(const std::vector<LocalAudio>& tracks);
  // Replaces the track player with one of `url`; a file that cannot be read
  // keeps the old player and writes a line.
  virtual void makeAudioPlayer(const std::string& url);
  // The user's pick; a track without file is requested and more audio asked for.
  virtual void selectAudioTrack(const LocalAudio& track);
  virtual void updateTTSAudioPlayer();
  // The video reached its end: restarts video and sound together while the
  // gate is open.
  void playerDidFinishPlaying();

 protected:
  LumoraLightboxVideoViewModel(runtime::MainLoop& loop, std::ostream* log);

 private:
  void subscribe();
  bool videoIsPlaying() const;
  std::ostream& log() const;
  void applyVolume(bool on);

  runtime::MainLoop& loop_;
  std::ostream* log_;
  std::shared_ptr<Player> player_;
  std::shared_ptr<Player> audioPlayer_;
  std::shared_ptr<Player> ttsAudioPlayer_;
  std::optional<std::string> requestedTrackID_;
  std::vector<LocalAudio> savedLocalAudioURLs_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::imagegen
