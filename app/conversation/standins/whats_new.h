// WhatsNewSheet: a what's-new announcement as the main screen publishes it
// for the chat page's root to present. Stands in for the sign-in screens'
// record (whose screens lie above the conversation screen) until the root
// is made from above with it; that record then replaces this header. The
// sheet's picture is loaded and its height measured by the screens that
// draw it, handed in as a factory; the published sheet carries the rests
// its presentation offers, worked out from that height.
//
// A plain value.
#pragma once

#include <optional>
#include <string>

namespace zorb::conversation {

struct WhatsNewSheet {
  std::string id;
  std::string shownRangeStart;
  std::string shownRangeEnd;
  std::string title;
  std::string description;
  std::optional<std::string> image;
  std::optional<std::string> buttonTitle;
  std::optional<std::string> buttonDeeplink;
  // Where the presented sheet rests besides its full height: nowhere else
  // (a tablet), at half of it (no measured height), or at `restHeight`
  // points (the measured content and the sheet's chrome).
  enum class SmallerRest { none, medium, height };
  SmallerRest smallerRest = SmallerRest::none;
  double restHeight = 0;
  friend bool operator==(const WhatsNewSheet&, const WhatsNewSheet&) = default;
};

}  // namespace zorb::conversation
