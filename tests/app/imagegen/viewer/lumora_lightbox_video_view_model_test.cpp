// The lightbox's video model on real files and virtual time: the playback
// gate, the speaker, track resolution, the loop at the end and teardown.
#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/media/mp4_writer.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Player = media::ClockPlayer;

// A 64×48 video of `seconds` and, with `soundRate`, a sound file of the same length.
void writeVideoClip(const fs::path& path, double seconds, int soundRate, bool picture = true) {
  // A sound rate of 0 gives a file without a sound track, which the tests use for a silent video
  // and for a file that cannot serve as sound.
  auto writer = media::Mp4Writer::create({.path = path, .width = 16, .height = 16, .frameRate = 10,
                                          .audioSampleRate = soundRate});
  ASSERT_TRUE(writer.ok());
  if (soundRate) {
    // Four seconds at 16000 samples a second make 64000 samples.
    std::vector<float> sound(static_cast<std::size_t>(soundRate * seconds));
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = 0.2f * std::sin(0.05f * float(i));
    ASSERT_TRUE((*writer)->writeAudio(sound).ok());
  }
  std::vector<std::uint8_t> frame(16 * 16 * 4, 128);
  // Four seconds make 40 frames at 10 a second. Without `picture` a single frame is written.
  const int frames = picture ? static_cast<int>(seconds * 10) : 1;
  for (int i = 0; i < frames; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 16 * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

// The players open real files, but time moves only when a test advances loop_. Model flags take
// effect when the loop delivers them, so tests run the loop after sending one and before checking
// its result.
class VideoViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("video-model-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    writeVideoClip(folder_ / "video.mp4", 4, 0);
    writeVideoClip(folder_ / "a.m4a", 4, 16000);
    writeVideoClip(folder_ / "b.m4a", 4, 16000);
    std::ofstream(folder_ / "broken.m4a") << "not sound";
    model_ = LumoraLightboxVideoViewModel::make(loop_, &log_);
    model_->loadMoreAudio.sink([this](std::monostate) { ++loadMore_; }).store(subscriptions_);
    // Drains whatever building the model has queued, so that a test starts from a quiet loop.
    loop_.runUntilIdle();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Hands the player to the model and also returns it, so a test can still look at it after the
  // model has let go. EXPECT is used because gtest's fatal checks need a function that returns
  // void.
  std::shared_ptr<Player> video() {
    auto player = Player::open(folder_ / "video.mp4", loop_, Player::Kind::video);
    EXPECT_TRUE(player.ok());
    model_->setPlayer(*player);
    return *player;
  }
  std::string url(const char* name) { return "file://" + (folder_ / name).string(); }
  // A null file name makes a track that is listed but has no file yet.
  LocalAudio track(const char* id, const char* file) {
    return file ? LocalAudio{id, url(file)} : LocalAudio{id, std::nullopt};
  }
  // Sending this one flag is enough to start playback, so the other gate flags must already be
  // true in a new model.
  void openGate() {
    model_->isShowingVideo.send(true);
    loop_.runUntilIdle();
  }
  std::string selectedId() const {
    auto s = model_->selectedAudioURL.value();
    return s ? s->id : "none";
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  fs::path folder_;
  std::ostringstream log_;
  std::shared_ptr<LumoraLightboxVideoViewModel> model_;
  // Declared after model_ and loop_, so the subscriptions are dropped before either of them goes.
  runtime::CancellableSet subscriptions_;
  int loadMore_ = 0;
};

TEST_F(VideoViewModelTest, EveryGateFlagPausesAllPlayersAndReopeningResumesInStep) {
  openGate();  // no player yet: nothing to start
  EXPECT_EQ(model_->player(), nullptr);
  auto player = video();
  model_->updateAudioTracks({track("0", "a.m4a")});
  model_->isAppActive.send(true);  // the next delivery starts it
  loop_.runUntilIdle();
  ASSERT_TRUE(player->isPlaying());
  ASSERT_NE(model_->audioPlayer(), nullptr);
  EXPECT_TRUE(model_->audioPlayer()->isPlaying());

  runtime::CurrentValueSubject<bool>* flags[] = {&model_->isCurrentLightboxDisplayedImage, &model_->isLightboxMediaInView,
                                                 &model_->isShowingVideo, &model_->isAppActive,
                                                 &model_->isPlayingControl};
  // Each flag is shut alone while the other four stay open, so the pause can only come from that
  // flag.
  for (auto* flag : flags) {
    // Gives the video a time other than zero, so that resetting the sound to 0 below makes a real
    // gap. Five passes add up to 1.5 s, short of the 4 s end where the loop would restart both.
    loop_.advance(300ms);
    flag->send(false);
    loop_.runUntilIdle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(model_->audioPlayer()->isPlaying());
    model_->audioPlayer()->setCurrentTime(0);  // drifted apart while paused
    flag->send(true);
    loop_.runUntilIdle();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(model_->audioPlayer()->isPlaying());
    // In the first pass the video stands at 0.3 s and the sound was put back to 0, so the sound
    // must have been moved to the video's time on resuming.
    EXPECT_DOUBLE_EQ(model_->audioPlayer()->currentTime(), player->currentTime());
  }
}

TEST_F(VideoViewModelTest, SpeakerSetsEveryVolumeAndLaterPlayersTakeIt) {
  auto player = video();
  openGate();
  model_->selectAudioTrack(track("0", "a.m4a"));
  model_->speakerOn.send(false);
  loop_.runUntilIdle();
  EXPECT_EQ(player->volume(), 0.0f);
  EXPECT_EQ(model_->audioPlayer()->volume(), 0.0f);
  EXPECT_TRUE(player->isPlaying());  // muted, not paused
  model_->selectAudioTrack(track("1", "b.m4a"));
  // No loop run comes before this check: a new player must take the muted volume while it is being
  // built, not on a later delivery.
  EXPECT_EQ(model_->audioPlayer()->volume(), 0.0f);
  model_->speakerOn.send(true);
  loop_.runUntilIdle();
  EXPECT_EQ(player->volume(), 1.0f);
  EXPECT_EQ(model_->audioPlayer()->volume(), 1.0f);
}

TEST_F(VideoViewModelTest, TrackListsResolveTheSelection) {
  // While paused the first track with a file is selected, no player built.
  model_->updateAudioTracks({track("0", nullptr), track("1", "a.m4a"), track("2", "b.m4a")});
  EXPECT_EQ(selectedId(), "1");
  EXPECT_EQ(model_->audioPlayer(), nullptr);
  EXPECT_EQ(log_.str(), "updating with 3 .. video includes audio? false\n");

  // The cases form a chain, each starting from the selection the last one left. In the first, the
  // file of "1" is listed under the id "3", and the selection stays "1" because the match is by
  // file. With no files at all the old "2" stays, while an empty list clears it.
  const struct {
    const char* name;
    std::vector<LocalAudio> tracks;
    const char* selected;
  } cases[] = {
      {"the selected file is still listed", {track("3", "a.m4a"), track("4", "b.m4a")}, "1"},
      {"the selected file is gone", {track("0", nullptr), track("2", "b.m4a")}, "2"},
      {"no track has a file", {track("0", nullptr), track("1", nullptr)}, "2"},
      {"an empty list", {}, "none"},
      {"a list after an empty one", {track("0", nullptr), track("1", "a.m4a")}, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_->updateAudioTracks(c.tracks);
    EXPECT_EQ(model_->localAudioURLs.value(), c.tracks);
    EXPECT_EQ(selectedId(), c.selected);
  }

  // Playback builds the player from the selection.
  auto player = video();
  openGate();
  ASSERT_NE(model_->audioPlayer(), nullptr);
  // The last case left "1" selected, whose file is a.m4a.
  EXPECT_EQ(model_->audioPlayer()->file(), folder_ / "a.m4a");
  EXPECT_TRUE(model_->audioPlayer()->isPlaying());
  // An empty list pauses the sound player but keeps it.
  model_->updateAudioTracks({});
  EXPECT_NE(model_->audioPlayer(), nullptr);
  EXPECT_FALSE(model_->audioPlayer()->isPlaying());
}

TEST_F(VideoViewModelTest, ARequestedTrackPlaysWhenItsFileArrives) {
  auto player = video();
  model_->updateAudioTracks({track("0", "a.m4a"), track("1", nullptr)});
  openGate();
  ASSERT_TRUE(model_->audioPlayer()->isPlaying());
  loop_.advance(1s);

  // Choosing a track without a file moves the selection at once, silences the old sound and asks
  // for more tracks once. The id is remembered so that playback can start when the file comes.
  model_->selectAudioTrack(track("1", nullptr));
  EXPECT_EQ(selectedId(), "1");
  EXPECT_EQ(model_->requestedTrackID(), "1");
  EXPECT_FALSE(model_->audioPlayer()->isPlaying());
  EXPECT_EQ(loadMore_, 1);

  // The end of the video while a track is requested: rewound, not started.
  loop_.advance(3s);
  // One second before the request and three after it reach the 4 s end. The video starts over
  // while the sound stays paused.
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), 0, 1e-6);
  EXPECT_FALSE(model_->audioPlayer()->isPlaying());

  loop_.advance(500ms);
  model_->updateAudioTracks({track("0", "a.m4a"), track("1", "b.m4a")});
  EXPECT_EQ(model_->requestedTrackID(), std::nullopt);
  EXPECT_EQ(model_->audioPlayer()->file(), folder_ / "b.m4a");
  EXPECT_TRUE(model_->audioPlayer()->isPlaying());
  // The video is half a second into its second round, so the new sound must join there and not at
  // its own beginning.
  EXPECT_NEAR(model_->audioPlayer()->currentTime(), player->currentTime(), 1e-6);
}

TEST_F(VideoViewModelTest, TheEndLoopsVideoAndSoundOnlyWhileTheGateIsOpen) {
  auto player = video();
  model_->updateAudioTracks({track("0", "a.m4a")});
  openGate();
  loop_.advance(4s);  // the end: both start again at zero
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(model_->audioPlayer()->isPlaying());
  EXPECT_NEAR(model_->audioPlayer()->currentTime(), player->currentTime(), 1e-6);
  // One start when the gate opened and one when the video looped.
  EXPECT_EQ(player->playCount(), 2);

  model_->isLightboxMediaInView.send(false);
  loop_.runUntilIdle();
  player->play();  // played by someone else; the gate is shut at the end
  // Five seconds from near the start pass the 4 s end, so the end is reached with the gate shut
  // and the video stays on its last moment.
  loop_.advance(5s);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), player->duration(), 1e-6);
}

TEST_F(VideoViewModelTest, OwnSoundHidesTheTracksUntilItGoesAway) {
  model_->videoIncludesAudio.send(true);
  // The flag must be delivered before the tracks arrive, so that the list goes to the saved tracks
  // and the visible list stays empty.
  loop_.runUntilIdle();
  model_->updateAudioTracks({track("0", "a.m4a")});
  EXPECT_TRUE(model_->localAudioURLs.value().empty());
  EXPECT_EQ(selectedId(), "none");
  EXPECT_EQ(model_->savedLocalAudioURLs().size(), 1u);
  model_->videoIncludesAudio.send(false);
  // Delivering the change puts the saved list back and resolves a selection from it, without
  // another updateAudioTracks call.
  loop_.runUntilIdle();
  EXPECT_EQ(model_->localAudioURLs.value().size(), 1u);
  EXPECT_EQ(selectedId(), "0");
}

TEST_F(VideoViewModelTest, UnreadableSoundKeepsThePreviousPlayer) {
  auto player = video();
  openGate();
  model_->selectAudioTrack(track("0", "a.m4a"));
  auto before = model_->audioPlayer();
  model_->selectAudioTrack(track("1", "broken.m4a"));
  EXPECT_EQ(model_->audioPlayer(), before);
  // Finding the text at position 0 means that it is the first thing logged, so selecting the good
  // track before wrote nothing.
  EXPECT_EQ(log_.str().rfind("Error creating audio player: ", 0), 0u) << log_.str();
  model_->ttsAudioURL.send(url("video.mp4"));  // no sound track
  // Sending the URL does not build the player; this call does. A failed build leaves the player
  // null.
  model_->updateTTSAudioPlayer();
  EXPECT_EQ(model_->ttsAudioPlayer(), nullptr);
  EXPECT_NE(log_.str().find("Error creating TTS audio player: "), std::string::npos);
  model_->ttsAudioURL.send(url("b.m4a"));
  model_->updateTTSAudioPlayer();
  ASSERT_NE(model_->ttsAudioPlayer(), nullptr);
  EXPECT_TRUE(model_->ttsAudioPlayer()->isPlaying());
}

TEST_F(VideoViewModelTest, StoppingTwiceReleasesOnceAndEndsTheLoop) {
  auto player = video();
  model_->updateAudioTracks({track("0", "a.m4a")});
  openGate();
  std::vector<bool> control;
  model_->isPlayingControl.sink([&](bool v) { control.push_back(v); }).store(subscriptions_);
  model_->stopAllPlayback();
  model_->stopAllPlayback();
  // The first true is the current value, delivered on subscribing. Each stop then sends false,
  // even the second, which has nothing left to release.
  EXPECT_EQ(control, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(model_->player(), nullptr);
  EXPECT_EQ(model_->audioPlayer(), nullptr);
  EXPECT_FALSE(player->hasItem());
  EXPECT_EQ(selectedId(), "0");  // the selection stays
  // Ten seconds run past the 4 s end. A count still at 1 shows that the handler for the end no
  // longer restarts the video.
  loop_.advance(10s);
  EXPECT_EQ(player->playCount(), 1);

  // A model gone before its deliveries: nothing runs.
  auto gone = LumoraLightboxVideoViewModel::make(loop_, &log_);
  gone->isShowingVideo.send(true);
  // The delivery of the flag is still queued when the last reference goes, so running the loop
  // must not reach into the destroyed model.
  gone.reset();
  loop_.runUntilIdle();
}

}  // namespace
}  // namespace zorb::imagegen
