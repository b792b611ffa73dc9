// WhatsNewPresentation: a what's-new announcement (the sign-in screens'
// record, `session::screens::WhatsNewSheet`) as the main screen publishes it
// for the chat page's root to present, with the rests its sheet offers. The
// sheet's picture is loaded and its height measured by the screens that
// draw it, handed in as a factory; the rests are worked out from that
// height.
//
// A plain value.
#pragma once

#include "app/session/screens/whats_new_config.h"

namespace zorb::conversation {

struct WhatsNewPresentation : session::screens::WhatsNewSheet {
  // Where the presented sheet rests besides its full height: nowhere else
  // (a tablet), at half of it (no measured height), or at `restHeight`
  // points (the measured content and the sheet's chrome).
  enum class SmallerRest { none, medium, height };
  SmallerRest smallerRest = SmallerRest::none;
  double restHeight = 0;
  friend bool operator==(const WhatsNewPresentation&, const WhatsNewPresentation&) = default;
};

}  // namespace zorb::conversation
