// The clip share sheet's services over the real parts: the call's review
// controller and the companion engine, the sheet's own audio player and
// caption controller, and the shared audio session. The voice screen that
// presents the sheet and the app program's clip job build the sheet's model
// over them.
//
// - The review's opening range, trim, seeking, export and end go to the
//   review controller; pausing pauses the engine's review.
// - Playback resumes the review and plays both voices of the stretch
//   through the audio player; its set-up switches the audio session to
//   playback (mixing with others) and starts the player for the review's
//   two formats (24 kHz mono).
// - The preview is the engine's next drawing at `previewSize` pixels.
// - The captions get the review's two voices as the sheet opens.
// - Leaving the sheet switches the audio session back to the call's
//   play-and-record configuration before the new call starts.
//
// Every function holds the parts by reference: they must outlive the model.
// Main loop.
//
//   CharacterShareSheetModel sheet(reviewShareSheetServices(parts));
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_audio_player.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "platform/audio/audio_session.h"

namespace zorb::companions {

struct ReviewShareSheetParts {
  runtime::MainLoop* loop = nullptr;
  AnimationReviewController* review = nullptr;
  RenderingEngineManager* engine = nullptr;
  CharacterShareAudioPlayer* audioPlayer = nullptr;
  CaptionController* captions = nullptr;
  audio::AudioSession* audioSession = nullptr;
  // The preview's size in pixels.
  int previewWidth = 780;
  int previewHeight = 1688;
  std::function<void()> startVoiceSession;
  std::function<std::optional<std::string>()> companionId;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)> analytics;
  std::function<void(const std::string& line)> logError;
};

CharacterShareSheetServices reviewShareSheetServices(const ReviewShareSheetParts& parts);

}  // namespace zorb::companions
