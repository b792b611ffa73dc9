// The players of the companion clip export sheet: the saved clip decoded by
// the media layer's video player on a timeline, silent until unmuted and
// looped by going back to its start at each end until paused.
//
// Main loop; a player keeps to `timeline`, which must outlive it.
//
//   auto players = decodedClipPlayers(window.timeline(), log);
//   Node sheet = CharacterShareExportSheet(model, destinations, preview, close, players);
#pragma once

#include <functional>
#include <string>

#include "app/companions/screens/clip_video_view.h"
#include "platform/ui/views/timeline.h"

namespace zorb::root {

// None for a file that cannot be played, said to `logError`.
companions::ClipVideoPlayerFactory decodedClipPlayers(ui::Timeline& timeline,
                                                      std::function<void(const std::string& line)> logError);

}  // namespace zorb::root
