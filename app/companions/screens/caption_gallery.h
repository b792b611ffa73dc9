// Still pictures of the clip captions for the screen gallery: the captions
// and microphone switches on and off, and frames of a clip with a short and
// a wrapping caption burned in by the caption renderer; the export sheet
// in its states.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = clipCaptionsGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

ui::Node clipCaptionsGalleryScreen();

// The clip share sheet reviewing a trimmed clip, and while its Save renders.
ui::Node clipShareReviewGalleryScreen();
ui::Node clipShareExportingGalleryScreen();

// The export sheet: saving (destinations waiting for the save), saved (with
// the message), photo access denied, and paused (the play badge).
ui::Node clipExportSavingGalleryScreen();
ui::Node clipExportSavedGalleryScreen();
ui::Node clipExportDeniedGalleryScreen();
ui::Node clipExportPausedGalleryScreen();

// The appearance editor sheet on each tab, and busy (grids disabled).
ui::Node appearanceEditorOutfitGalleryScreen();
ui::Node appearanceEditorHairGalleryScreen();
ui::Node appearanceEditorStageGalleryScreen();
ui::Node appearanceEditorBusyGalleryScreen();

// The companion grid (two columns on phones, three on tablets) and a tile
// while the companions' resources download.
ui::Node companionGridGalleryScreen();
ui::Node companionTileDownloadingGalleryScreen();

}  // namespace zorb::companions
