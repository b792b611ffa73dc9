// The media share sheet as drawn: the "Share" title, the row of destination
// buttons sharing the width equally, a divider, the copy-link row in its
// state and, when so configured, "More" as a row of its own. Icons sit in
// 60-point highlight discs; the Vane and TikTok icons give way to a spinner
// while their flows run.
//
// Declarative node; built on the main loop. The sheet is shown in the dark
// appearance.
//
//   Node sheet = MediaShareSheetView({entries, copyState, false, false}, handlers);
#pragma once

#include <functional>

#include "app/imagegen/share/share_destinations.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

struct MediaShareSheetLook {
  ShareSheetEntries entries;
  CopyRowState copyRow;
  bool isVaneLoading = false;
  bool isTikTokLoading = false;
};

struct MediaShareSheetHandlers {
  std::function<void(ShareDestination)> destination;
  std::function<void()> copyLink;
};

ui::Node MediaShareSheetView(const MediaShareSheetLook& look, MediaShareSheetHandlers handlers);

}  // namespace zorb::imagegen
