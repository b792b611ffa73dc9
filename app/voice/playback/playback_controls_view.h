// PlaybackControlsView: the clip trim bar: a round play/pause button beside
// a timeline with the clip's waveform, a selection between a start and an
// end grabber, and a playhead. The grabbers move the selection, a drag
// inside it scrubs; the view model keeps the selection within its limits.
// When it comes on screen the view loads its clip into the view model.
//
// Declarative nodes; built and run on the main loop. The view model must
// outlive the nodes.
//
//   Node bar = PlaybackControlsView(model, "clip.mp4");
#pragma once

#include <filesystem>

#include "app/voice/playback/playback_controls_view_model.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct PlaybackControlsViewMetrics {
  double cornerRadius = 26;
  double playheadWidth = 3;
  double playheadHeight = 60;
  double grabberWidth = 24;
  double grabberHitTestWidth = 32;
  double grabberInnerCornerRadius = 0;
  double height = 52;
  double horizontalSpacing = 14;  // scaled with the text size
};

// #FFB000 in light appearance, white in dark.
ui::Color sharedAccentColor();

ui::Node PlaybackControlsView(PlaybackControlsViewModel& model, std::filesystem::path videoURL, bool isEnabled = true,
                              PlaybackControlsViewMetrics metrics = {});

}  // namespace zorb::voice
