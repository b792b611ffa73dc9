// Still pictures of the clip captions for the screen gallery: the captions
// and microphone switches on and off, and frames of a clip with a short and
// a wrapping caption burned in by the caption renderer; the export sheet
// in its states.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = clipCaptionsGalleryScreen();
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/appearance/avatar_appearance_mockup.h"
#include "app/companions/config/avatar_config.h"
#include "app/companions/screens/avatar_outfit_picker_view_model.h"
#include "app/companions/screens/caption_map.h"
#include "app/companions/screens/companion_tile.h"
#include "platform/ui/core/image.h"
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

// The appearance editor sheet on each tab.
ui::Node appearanceEditorOutfitGalleryScreen();
ui::Node appearanceEditorHairGalleryScreen();
ui::Node appearanceEditorStageGalleryScreen();

// The companion grid (two columns on phones, three on tablets) and a tile
// while the companions' resources download.
ui::Node companionGridGalleryScreen();
ui::Node companionTileDownloadingGalleryScreen();

// The same screens over given objects (the gallery's use sample ones): the
// grid of the companions' tiles (`companionTiles` from the configured
// characters), a tile downloading, the export sheet of a clip with its
// preview, the appearance editor over a catalogue and the look in force.
// The captions picture with `captions` burned into frames at `seconds`.
ui::Node clipCaptionsScreen(const CaptionMap& captions, const std::vector<double>& seconds);
std::vector<CompanionTileValues> companionTiles(const std::vector<AvatarCharacter>& characters);
ui::Node companionGridScreen(std::vector<CompanionTileValues> tiles,
                             std::function<CompanionTileActions(const std::string& id)> actions);
ui::Node companionTileDownloadingScreen(CompanionTileValues tile, double progress);
ui::Node clipExportSheetScreen(ui::Image preview, std::filesystem::path clip, std::optional<std::string> identifier,
                               std::string message, bool playing);
ui::Node appearanceEditorScreen(const AvatarAppearanceMockupCollection& catalogue, AvatarAppearance current,
                                OutfitTab tab, bool busy, const std::string& characterImageName);

}  // namespace zorb::companions
