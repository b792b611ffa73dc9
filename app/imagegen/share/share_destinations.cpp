/*
 * Works out what the share sheet offers and says, from flags and from two tests supplied by the
 * caller. The order of the checks is the order of the buttons, and the looks and copy-row texts
 * are plain lookups the sheet view reads while drawing.
 */
#include "app/imagegen/share/share_destinations.h"

#include "app/imagegen/share/share_links.h"

namespace zorb::imagegen {

ShareDestinationLook shareDestinationLook(ShareDestination destination) {
  switch (destination) {
    case ShareDestination::vane: return {"Share on Vane", "Vane"};
    case ShareDestination::instagram: return {"Instagram", "Instagram"};
    case ShareDestination::tiktok: return {"TikTok", "TikTok"};
    case ShareDestination::more: return {"More", "zorb-share"};
  }
  return {};
}

ShareSheetEntries shareSheetEntries(const std::function<bool(std::string_view scheme)>& canOpenURL,
                                    const std::function<bool(std::string_view gate)>& checkGate,
                                    ShareableMedia::Kind kind, bool moreOnSeparateLine) {
  ShareSheetEntries entries;
  if (canOpenURL(kVaneScheme)) entries.firstRow.push_back(ShareDestination::vane);
  if (canOpenURL(kInstagramScheme) && checkGate(kInstagramSharingGate)) {
    entries.firstRow.push_back(ShareDestination::instagram);
  }
  // The media kind is tested last, so the gate is read for a still as well. With all apps
  // installed, all gates on and "More" in the row, a still gives {vane, instagram, more}.
  if (canOpenURL(kTikTokScheme) && checkGate(kTikTokSharingGate) && kind == ShareableMedia::Kind::video) {
    entries.firstRow.push_back(ShareDestination::tiktok);
  }
  if (!moreOnSeparateLine) entries.firstRow.push_back(ShareDestination::more);
  entries.moreRow = moreOnSeparateLine;
  return entries;
}

// A failure wins over an earlier success. Loading has no text of its own: alone it leaves "Copy
// Link".
std::string CopyRowState::title() const {
  if (failed) return "Failed to copy. Tap to retry.";
  if (copied) return "Link copied!";
  return "Copy Link";
}

std::string CopyRowState::icon() const { return failed || loading ? "zorb-regenerate" : "zorb-copy"; }

}  // namespace zorb::imagegen
