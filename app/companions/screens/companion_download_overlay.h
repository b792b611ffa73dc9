// The companion container's two backdrops. CompanionDownloadOverlayView
// covers the companions page while a companion's on-demand assets
// download: a 188-point ring filling clockwise from the top around the
// companion's round picture, "N% downloaded" under it (N truncated, so 0.999
// shows 99), all over the companion's picture blurred and darkened towards
// the bottom, or plain black when no companion is being opened.
// BackgroundView is the blurred, dimmed background picture
// (imageName + "_bg") of the last companion behind the whole container.
//
// Declarative nodes; built and run on the main loop.
//
//   Node overlay = CompanionDownloadOverlayView("mirel", 0.5);
#pragma once

#include <optional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

// "50% downloaded" for 0.5: the progress times 100, truncated towards zero.
std::string downloadedText(double progress);

// `imageName` is the picture of the companion being opened (none: black
// backdrop and no picture in the ring); `progress` is 0 to 1.
ui::Node CompanionDownloadOverlayView(const std::optional<std::string>& imageName, double progress);

ui::Node BackgroundView(const std::string& imageName);

}  // namespace zorb::companions
