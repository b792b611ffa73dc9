// CharacterShareSheet: the full-screen sheet in which the last stretch of a
// companion call becomes a short video. Back to front on black: the
// companion's engine view replaying the call (covered by the captured still
// while the clip renders and after), then at the bottom the live caption
// line, the trim bar and the Save button; the close button at the top
// leading corner, the captions and microphone switches at the top trailing
// one. Save renders the trimmed clip and presents the export sheet; while
// it shows, the sheet's own controls hide. Turning captions on without the
// speech permission raises the alert that leads to the settings.
//
// The sheet keeps its model in step with the trim bar: the bar's play state
// plays or pauses the review, a dragged play head seeks it, and the caption
// line follows the play head; the bar's start and end are the trim. The
// audio player's play head moves the bar, its end stops the bar.
//
// Declarative nodes; built and run on the main loop. The parts are shared
// with the presenter, which keeps them alive while the sheet shows and
// calls the model's objectWillChange() as the render's progress moves.
//
//   Node sheet = CharacterShareSheet(parts);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_audio_player.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/voice/playback/playback_controls_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

// The alert shown when captions need the speech permission.
inline constexpr const char* kSpeechAccessTitle = "Zorb Requires Access to Speech Recognition";
inline constexpr const char* kSpeechAccessMessage = "In iPhone settings, tap Zorb and allow Speech Recognition.";
// The trim bar's clip: it holds no video, so the bar's own player never
// plays and all playback is the sheet's.
inline constexpr const char* kTrimBarPlaceholderClip = "zorb-no-clip.mp4";

struct CharacterShareSheetParts {
  std::shared_ptr<CharacterShareSheetModel> model;
  std::shared_ptr<voice::PlaybackControlsViewModel> trimBar;
  // Null: no captions switch state to show (the switch still calls the model).
  std::shared_ptr<CaptionController> captions;
  // The recorded speech's waveform for the trim bar; empty keeps the bar's
  // placeholder.
  std::vector<float> waveform;
  // The companion's engine view.
  std::function<ui::Node()> engineView;
  // Plays the review's two voices; its play head moves the bar. May be null.
  std::shared_ptr<CharacterShareAudioPlayer> audioPlayer;
  // The export sheet for a prepared clip; `dismiss` closes it.
  std::function<ui::Node(const CharacterShareSheetModel::PreparedVideo&, std::function<void()> dismiss)> exportSheet;
  // Closes the sheet (after the model's close has started).
  std::function<void()> dismiss;
  runtime::MainLoop* loop = nullptr;
};

ui::Node CharacterShareSheet(CharacterShareSheetParts parts);

}  // namespace zorb::companions
