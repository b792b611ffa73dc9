// Which destinations the media share sheet offers, and what its copy-link
// row shows in each of its states.
//
// The first row holds, left to right, "Share on Vane", "Instagram",
// "TikTok" and "More", each only when its tests pass; the tests of an entry
// run in order and stop at the first that fails (a gate is read only after
// its app is found installed). "More" goes to a row of its own below the
// copy row when the separate-line gate was on when the sheet was built.
// Pure functions; callable from any thread.
//
//   ShareSheetEntries e = shareSheetEntries(canOpen, gate, media.kind, false);
//   e.firstRow;  // e.g. {vane, instagram, more}
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/share/shareable_media.h"

namespace zorb::imagegen {

inline constexpr std::string_view kInstagramSharingGate = "ios_instagram_sharing_enabled";
inline constexpr std::string_view kTikTokSharingGate = "ios_tiktok_sharing_enabled";
inline constexpr std::string_view kMoreOnSeparateLineGate = "ios_lumora_sharing_more_on_separate_line";

enum class ShareDestination { vane, instagram, tiktok, more };

struct ShareDestinationLook {
  std::string title;
  std::string icon;  // image asset
};
ShareDestinationLook shareDestinationLook(ShareDestination destination);

struct ShareSheetEntries {
  std::vector<ShareDestination> firstRow;
  bool moreRow = false;  // "More" as a row under the copy-link row
};

ShareSheetEntries shareSheetEntries(const std::function<bool(std::string_view scheme)>& canOpenURL,
                                    const std::function<bool(std::string_view gate)>& checkGate,
                                    ShareableMedia::Kind kind, bool moreOnSeparateLine);

// The copy-link row's flags and the texts and icons they show.
struct CopyRowState {
  bool failed = false;
  bool copied = false;
  bool loading = false;

  std::string title() const;
  std::string icon() const;  // the image under the overlay
  double iconOpacity() const { return copied || loading ? 0 : 1; }
  double iconScale() const { return copied ? 0.5 : 1; }
  bool showsCheckmark() const { return copied; }
  bool showsSpinner() const { return !copied && loading; }
};

}  // namespace zorb::imagegen
