// LumoraLightboxVideoControlsView: the controls laid over the lightbox's
// media, mirroring its video model: at the bottom left the video/picture
// toggle (while the item has a video); at the bottom right, while the video
// side is chosen and there are tracks or the video has its own sound, the
// generated track chips (last track on top, numbered by position) above the
// speaker button. The chips show only while the speaker is on and the video
// has no sound of its own; a selected chip shows a waveform, or a spinner
// while its file is awaited.
//
// Each control marks its frame as touchable ("VideoToggle", "AudioTrack",
// "SpeakerOnButton"), so hosted in a PassthroughHostingViewController every
// other touch reaches the lightbox below.
//
// Declarative; built and run on the main loop. Holds the model strongly.
//
//   auto controls = std::make_shared<appui::PassthroughHostingViewController>(
//       LumoraLightboxVideoControlsView(model));
#pragma once

#include <memory>

#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

struct VideoControlsMetrics {
  static constexpr double kButtonLength = 40;  // at the default text size
  static constexpr double kChipSpacing = 7;
  static constexpr double kWaveformTick = 0.5;
};

ui::Node LumoraLightboxVideoControlsView(std::shared_ptr<LumoraLightboxVideoViewModel> model);

// The bars of a selected chip: four capsules whose heights (value × 20)
// move to new random values in 0.2 ... 1.0 every half second of the
// window's clock while they can be seen (in a window, shown, not scrolled
// or clipped away).
ui::Node WaveformView(bool speakerOn);

}  // namespace zorb::imagegen
