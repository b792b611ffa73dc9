/*
 * Keeps the video, track and speech players in step and decides which track is selected. The five
 * gate flags are combined into one subscription that starts or pauses the players together. Track
 * lists enter through `updateAudioTracks` and, like changes of `videoIncludesAudio`, end in
 * `applyAudioTracks`, which settles the selection and may make a player. Picking a track without a
 * file leaves its id in `requestedTrackID_` and asks for more audio; a later list that brings the
 * file completes the pick.
 */
#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"

#include <iostream>

#include "app/ui/combine_latest_all.h"

namespace zorb::imagegen {

namespace {

bool hasFile(const LocalAudio& track) { return track.localAudioURL.has_value(); }

// Goes by list order. When no track has a file yet, the result is empty and the callers leave the
// selection as it was.
std::optional<LocalAudio> firstWithFile(const std::vector<LocalAudio>& tracks) {
  for (const auto& t : tracks) {
    if (hasFile(t)) return t;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<LumoraLightboxVideoViewModel> LumoraLightboxVideoViewModel::make(runtime::MainLoop& loop,
                                                                                 std::ostream* log) {
  // The constructor is protected, which rules out `make_shared`. Subscribing waits until the
  // pointer exists, because `weak_from_this` is empty before that.
  std::shared_ptr<LumoraLightboxVideoViewModel> model(new LumoraLightboxVideoViewModel(loop, log));
  model->subscribe();
  return model;
}

LumoraLightboxVideoViewModel::LumoraLightboxVideoViewModel(runtime::MainLoop& loop, std::ostream* log)
    : loop_(loop), log_(log) {}

LumoraLightboxVideoViewModel::~LumoraLightboxVideoViewModel() {
  // The player is shared and may outlive the model, so its end handler is taken off here.
  if (player_) player_->setOnEnd(nullptr);
}

std::ostream& LumoraLightboxVideoViewModel::log() const { return log_ ? *log_ : std::cerr; }

void LumoraLightboxVideoViewModel::subscribe() {
  std::weak_ptr<LumoraLightboxVideoViewModel> weak = weak_from_this();
  std::vector<runtime::Publisher<bool>> gate{isCurrentLightboxDisplayedImage, isLightboxMediaInView, isShowingVideo,
                                             isAppActive, isPlayingControl};
  appui::combineLatestAll(gate)
      .receiveOn(loop_)
      .sink([weak](const std::vector<bool>& flags) {
        auto self = weak.lock();
        if (!self) return;
        bool open = true;
        for (bool f : flags) open = open && f;
        if (open) {
          self->startAllPlayback();
          return;
        }
        // A closed gate pauses but keeps the players, so that `startAllPlayback` can go on from
        // the video's time.
        for (auto* p : {&self->player_, &self->audioPlayer_, &self->ttsAudioPlayer_}) {
          if (*p) (*p)->pause();
        }
      })
      .store(cancellables_);
  speakerOn.receiveOn(loop_)
      .sink([weak](bool on) {
        if (auto self = weak.lock()) self->applyVolume(on);
      })
      .store(cancellables_);
  videoIncludesAudio.receiveOn(loop_)
      .sink([weak](bool included) {
        auto self = weak.lock();
        if (!self) return;
        // The empty list also clears the selection. When the saved list comes back, the selection
        // is therefore resolved afresh.
        self->applyAudioTracks(included ? std::vector<LocalAudio>{} : self->savedLocalAudioURLs_);
      })
      .store(cancellables_);
}

void LumoraLightboxVideoViewModel::applyVolume(bool on) {
  for (auto* p : {&player_, &audioPlayer_, &ttsAudioPlayer_}) {
    if (*p) (*p)->setVolume(on ? 1.0f : 0.0f);
  }
}

bool LumoraLightboxVideoViewModel::gateOpen() const {
  return isCurrentLightboxDisplayedImage.value() && isLightboxMediaInView.value() && isShowingVideo.value() &&
         isAppActive.value() && isPlayingControl.value();
}

void LumoraLightboxVideoViewModel::setPlayer(std::shared_ptr<Player> player) {
  // A replaced player must no longer report its end here; setting the same player again just
  // renews the handler. A null player detaches the old one. Nothing is started by this call.
  if (player_ && player_ != player) player_->setOnEnd(nullptr);
  player_ = std::move(player);
  if (!player_) return;
  // The model holds the player, so a strong capture in its handler would form a cycle.
  std::weak_ptr<LumoraLightboxVideoViewModel> weak = weak_from_this();
  player_->setOnEnd([weak] {
    if (auto self = weak.lock()) self->playerDidFinishPlaying();
  });
}

bool LumoraLightboxVideoViewModel::videoIsPlaying() const {
  return player_ && player_->timeControlStatus() == Player::TimeControlStatus::playing;
}

void LumoraLightboxVideoViewModel::startAllPlayback() {
  if (player_) {
    // Both sounds are moved to the video's time before anything plays. Without a video player they
    // keep their own positions and still play.
    const double now = player_->currentTime();
    if (audioPlayer_) audioPlayer_->setCurrentTime(now);
    if (ttsAudioPlayer_) ttsAudioPlayer_->setCurrentTime(now);
  }
  const auto selected = selectedAudioURL.value();
  if (!audioPlayer_ && selected && selected->localAudioURL) makeAudioPlayer(*selected->localAudioURL);
  if (player_) player_->play();
  if (selected && audioPlayer_) audioPlayer_->play();
  if (ttsAudioPlayer_) ttsAudioPlayer_->play();
  if (videoIsPlaying()) playbackStarted.send(std::monostate{});
}

void LumoraLightboxVideoViewModel::stopAllPlayback() {
  // The gate's subscription hears of this a turn later, when the players are already released, so
  // it finds nothing to pause. The flag stays false, and the gate stays closed until someone sends
  // true.
  isPlayingControl.send(false);
  if (player_) player_->pause();
  if (audioPlayer_) audioPlayer_->stop();
  if (ttsAudioPlayer_) ttsAudioPlayer_->stop();
  if (player_) {
    player_->setOnEnd(nullptr);
    player_->replaceItemWithNone();
  }
  player_.reset();
  audioPlayer_.reset();
  ttsAudioPlayer_.reset();
}

void LumoraLightboxVideoViewModel::updateAudioTracks(const std::vector<LocalAudio>& tracks) {
  const bool included = videoIncludesAudio.value();
  log() << "updating with " << tracks.size() << " .. video includes audio? " << (included ? "true" : "false")
        << std::endl;
  // Saved before the check, so that a list handed in while the video has its own sound is not
  // lost.
  savedLocalAudioURLs_ = tracks;
  if (included) {
    localAudioURLs.send({});
    return;
  }
  applyAudioTracks(tracks);
}

void LumoraLightboxVideoViewModel::applyAudioTracks(const std::vector<LocalAudio>& tracks) {
  localAudioURLs.send(tracks);
  if (tracks.empty()) {
    selectedAudioURL.send(std::nullopt);
    if (audioPlayer_) audioPlayer_->pause();
    return;
  }
  bool resolved = false;
  // A pick still waiting for its file comes first. With "2" requested, a list in which both "0"
  // and "2" have files selects "2"; while "2" has none, the request stays open and the rules below
  // apply.
  if (requestedTrackID_) {
    for (const auto& t : tracks) {
      if (t.id == *requestedTrackID_ && hasFile(t)) {
        requestedTrackID_.reset();
        selectAudioTrack(t);
        resolved = true;
        break;
      }
    }
  }
  if (!resolved) {
    const auto selected = selectedAudioURL.value();
    if (!selected) {
      if (auto first = firstWithFile(tracks)) selectedAudioURL.send(first);
    } else {
      bool kept = false;
      // Compares files, not ids, and two missing files count as equal. A selected track that still
      // waits is thus kept as long as some track in the list has no file.
      for (const auto& t : tracks) kept = kept || t.localAudioURL == selected->localAudioURL;
      if (!kept) {
        if (auto first = firstWithFile(tracks)) selectedAudioURL.send(first);
      }
    }
  }
  // Read again because the steps above may have sent a new selection.
  const auto selected = selectedAudioURL.value();
  // A rate above 0 counts as moving even when the player does not report that it is playing.
  const bool videoMoving = player_ && (videoIsPlaying() || player_->rate() > 0);
  if (selected && selected->localAudioURL && videoMoving) {
    makeAudioPlayer(*selected->localAudioURL);
    if (audioPlayer_) audioPlayer_->play();
  }
  // Nothing here subscribes to `ttsAudioURL`, so this is where a changed address is taken up.
  updateTTSAudioPlayer();
}

// Opens the new file before stopping the old player, so a failure leaves the sound as it was. The
// new player is set to the video's time but not started; that is up to the caller.
void LumoraLightboxVideoViewModel::makeAudioPlayer(const std::string& url) {
  auto made = Player::open(localFilePath(url), loop_, Player::Kind::audio);
  if (!made) {
    log() << "Error creating audio player: " << made.error().message() << std::endl;
    return;
  }
  if (audioPlayer_) audioPlayer_->stop();
  audioPlayer_ = *made;
  audioPlayer_->setVolume(speakerOn.value() ? 1.0f : 0.0f);
  audioPlayer_->setCurrentTime(player_ ? player_->currentTime() : 0);
}

void LumoraLightboxVideoViewModel::selectAudioTrack(const LocalAudio& track) {
  // Read first, since it decides whether the new track's player starts at once.
  const bool wasPlaying = videoIsPlaying();
  if (wasPlaying && audioPlayer_) audioPlayer_->pause();
  // Sent even without a file, so that the chip can show as selected while it waits.
  selectedAudioURL.send(track);
  if (!track.localAudioURL) {
    requestedTrackID_ = track.id;
    if (audioPlayer_) audioPlayer_->pause();
    loadMoreAudio.send(std::monostate{});
    return;
  }
  makeAudioPlayer(*track.localAudioURL);
  if (wasPlaying && audioPlayer_) audioPlayer_->play();
  // A pick that has its file cancels an older request, which would otherwise take over the
  // selection when its file arrives.
  requestedTrackID_.reset();
}

void LumoraLightboxVideoViewModel::updateTTSAudioPlayer() {
  const auto url = ttsAudioURL.value();
  if (!url) {
    if (ttsAudioPlayer_) ttsAudioPlayer_->pause();
    ttsAudioPlayer_.reset();
    return;
  }
  auto made = Player::open(localFilePath(*url), loop_, Player::Kind::audio);
  if (!made) {
    log() << "Error creating TTS audio player: " << made.error().message() << std::endl;
    return;
  }
  if (ttsAudioPlayer_) ttsAudioPlayer_->stop();
  ttsAudioPlayer_ = *made;
  ttsAudioPlayer_->setVolume(speakerOn.value() ? 1.0f : 0.0f);
  // If the video is not playing, the new player waits, and `startAllPlayback` sets its time later.
  if (videoIsPlaying()) {
    ttsAudioPlayer_->setCurrentTime(player_->currentTime());
    ttsAudioPlayer_->play();
  }
}

void LumoraLightboxVideoViewModel::playerDidFinishPlaying() {
  // Reads the flags' current values. The subscription runs a turn late, so a flag that has just
  // closed stops the loop here already.
  if (!gateOpen() || !player_) return;
  player_->seekToZero();
  player_->play();
  const bool selected = selectedAudioURL.value().has_value();
  const bool tts = ttsAudioPlayer_ && ttsAudioURL.value();
  if (selected && audioPlayer_) audioPlayer_->setCurrentTime(0);
  if (tts) ttsAudioPlayer_->setCurrentTime(0);
  // While a requested track is awaited, the player still belongs to the earlier track and stays
  // silent.
  if (selected && !requestedTrackID_ && audioPlayer_) audioPlayer_->play();
  if (tts) ttsAudioPlayer_->play();
}

}  // namespace zorb::imagegen
