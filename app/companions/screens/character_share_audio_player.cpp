/*
 * Plays a clip's character and user audio on two players of one engine and publishes the playhead
 * as a fraction of the full timeline. setUpEngine must come first, since scheduleReview returns
 * without effect until both players exist. scheduleReview then queues the audio and starts a timer
 * that recomputes the playhead until stopReview ends it. The methods assert that they run on the
 * main loop.
 */
#include "app/companions/screens/character_share_audio_player.h"

#include <algorithm>
#include <chrono>

namespace zorb::companions {

CharacterShareAudioPlayer::CharacterShareAudioPlayer(runtime::MainLoop& loop, audio::VirtualAudioDevices devices)
    : loop_(loop), engine_(loop, std::move(devices)) {}

CharacterShareAudioPlayer::~CharacterShareAudioPlayer() {
  *alive_ = false;
  headTimer_.reset();
  engine_.stop();
}

Result<void> CharacterShareAudioPlayer::setUpEngine(audio::AudioFormat characterFormat,
                                                    audio::AudioFormat userFormat) {
  loop_.assertCurrent();
  // Players are attached once; a repeated call keeps them and only updates their formats.
  if (!characterNode_) characterNode_ = &engine_.attachPlayer(characterFormat);
  if (!userNode_) userNode_ = &engine_.attachPlayer(userFormat);
  characterNode_->setFormat(characterFormat);
  userNode_->setFormat(userFormat);
  engine_.prepare();
  return engine_.start();
}

void CharacterShareAudioPlayer::scheduleReview(std::uint32_t startFrame, std::uint32_t totalFrames,
                                               audio::SharedPcmBuffer character, audio::SharedPcmBuffer user) {
  loop_.assertCurrent();
  if (!characterNode_ || !userNode_) return;
  fullTimelineFramesCount_ = totalFrames;
  startHeadFrameCount_ = startFrame;
  // The cast avoids integer division, which would give 0 for any start before the end: 12000 of
  // 48000 frames is 0.25.
  playerHeadPosition_ = totalFrames > 0 ? static_cast<double>(startFrame) / totalFrames : 0;
  objectWillChange();
  std::weak_ptr<bool> alive = alive_;
  // Played back: heard, not merely handed to the device; announced on the
  // main loop.
  characterNode_->scheduleBuffer(character, [this, alive] {
    loop_.async([this, alive] {
      if (!alive.expired()) reachedEnd_.send(true);
    });
  });
  if (!characterNode_->isPlaying()) {
    loop_.async([this, alive] {
      if (!alive.expired()) characterNode_->play();
    });
  }
  // The user track is optional; without it only the character plays.
  if (user) {
    userNode_->scheduleBuffer(user);
    if (!userNode_->isPlaying()) {
      loop_.async([this, alive] {
        if (!alive.expired()) userNode_->play();
      });
    }
  }
  startHeadTimer();
}

void CharacterShareAudioPlayer::startHeadTimer() {
  loop_.assertCurrent();
  std::weak_ptr<bool> alive = alive_;
  // Replacing the subscription ends the earlier timer.
  headTimer_ = loop_.scheduleTimer(std::chrono::milliseconds(10), true, [this, alive] {
    if (!alive.expired()) updatePlayerHead();
  });
}

void CharacterShareAudioPlayer::updatePlayerHead() {
  loop_.assertCurrent();
  if (!characterNode_) return;
  const auto seconds = characterNode_->playerTimeSeconds();
  if (!seconds || !fullTimelineFramesCount_ || !startHeadFrameCount_ || *fullTimelineFramesCount_ == 0) return;
  // Player time becomes frames at the character's sample rate, so the start and total must be
  // counted at that rate too. Starting at 12000 of 96000 frames, 0.5 s at 48000 Hz gives 36000 /
  // 96000 = 0.375.
  const double sampleTime = *seconds * characterNode_->format().sampleRate;
  const double position = (*startHeadFrameCount_ + sampleTime) / *fullTimelineFramesCount_;
  playerHeadPosition_ = position <= 0 ? 0 : std::min(position, 1.0);
  objectWillChange();
}

// Leaves the players attached and the last playhead position in place.
void CharacterShareAudioPlayer::stopReview() {
  loop_.assertCurrent();
  headTimer_.reset();
  if (characterNode_) characterNode_->stop();
  if (userNode_) userNode_->stop();
}

}  // namespace zorb::companions
