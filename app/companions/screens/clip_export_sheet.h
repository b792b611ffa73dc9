// CharacterShareExportSheet: the last screen of sharing a companion clip, on
// a near-black background: a "Share" header with a close button, the clip
// (its preview picture under the player, which plays it with sound; a tap
// pauses it silent and shows the play badge), the save message bubble over it, and along the bottom the row of
// share destinations: 64-point icons with their titles, Vane and TikTok at
// half opacity and untappable until the clip is saved.
//
// Declarative nodes; built and run on the main loop. The model and the row
// are shared with the presenter.
//
//   Node sheet = CharacterShareExportSheet(model, destinations, preview, [&] { dismiss(); }, players);
#pragma once

#include <functional>
#include <memory>

#include "app/companions/screens/clip_export_sheet_model.h"
#include "app/companions/screens/clip_share_destinations.h"
#include "app/companions/screens/clip_video_view.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

ui::Node ClipShareDestinationsRow(std::shared_ptr<ClipShareDestinations> destinations);

ui::Node CharacterShareExportSheet(std::shared_ptr<ClipExportSheetModel> model,
                                   std::shared_ptr<ClipShareDestinations> destinations, ui::Image preview,
                                   std::function<void()> dismiss, ClipVideoPlayerFactory players = {});

}  // namespace zorb::companions
