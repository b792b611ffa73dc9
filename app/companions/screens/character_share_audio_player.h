// CharacterShareAudioPlayer: plays the review of a companion clip, the
// companion's speech and the user's speech of the chosen stretch together
// through one audio engine (two player nodes summed by the main mix), and
// publishes a hundred times a second where the play head stands in the
// whole recording (a fraction from 0 to 1, for the trim bar). `reachedEnd`
// fires on the main loop each time the companion's buffer has been played
// out. The owner stops the review (`stopReview`) and mutes the user's voice
// with the user node's volume.
//
// Threading: lives on the main loop; the engine's device steps run on the
// loop it was given. Deferred work (played-back completions, play calls,
// timer ticks) holds the player weakly and does nothing once it is gone.
// Ownership: owns its engine; borrows the loop.
//
//   CharacterShareAudioPlayer player(loop, devices);
//   player.setUpEngine({24000, 1}, {24000, 1});
//   player.scheduleReview(24000, 96000, character, user);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/audio/audio_engine.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

class CharacterShareAudioPlayer final : public ui::ObservableObject {
 public:
  CharacterShareAudioPlayer(runtime::MainLoop& loop, audio::VirtualAudioDevices devices = {});
  ~CharacterShareAudioPlayer() override;

  // Connects the two players to the main mix and starts the engine; the
  // engine's error when it cannot start.
  Result<void> setUpEngine(audio::AudioFormat characterFormat, audio::AudioFormat userFormat);
  // Queues the stretch (frames of the whole recording's timeline) and starts
  // both players and the play-head timer. Without a user buffer the user's
  // node is left alone.
  void scheduleReview(std::uint32_t startFrame, std::uint32_t totalFrames, audio::SharedPcmBuffer character,
                      audio::SharedPcmBuffer user);
  // (Re)starts the 100 Hz play-head timer; one timer runs at most.
  void startHeadTimer();
  // The play head from the companion node's clock; unchanged before it has
  // played or before a review was scheduled.
  void updatePlayerHead();
  // Ends the timer and stops both nodes (dropping what is queued); the play
  // head keeps its value.
  void stopReview();

  double playerHeadPosition() const { return playerHeadPosition_; }
  bool isHeadTimerRunning() const { return headTimer_.has_value(); }
  const runtime::PassthroughSubject<bool>& reachedEnd() const { return reachedEnd_; }
  audio::AudioEngine& audioEngine() { return engine_; }
  audio::AudioPlayerNode* characterNode() { return characterNode_; }
  audio::AudioPlayerNode* userNode() { return userNode_; }

 private:
  runtime::MainLoop& loop_;
  audio::AudioEngine engine_;
  audio::AudioPlayerNode* characterNode_ = nullptr;
  audio::AudioPlayerNode* userNode_ = nullptr;
  std::optional<runtime::Cancellable> headTimer_;
  std::optional<std::uint32_t> fullTimelineFramesCount_;
  std::optional<std::uint32_t> startHeadFrameCount_;
  double playerHeadPosition_ = 0;
  runtime::PassthroughSubject<bool> reachedEnd_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
