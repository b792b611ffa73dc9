// The feed screen drawn from its state: the camera-roll strip (a
// permission gate, the denied fallback or the photo grid), the spinner and
// the "Failed to load media" box of the initial load, and the prompt
// sections with their headers, tiles and placeholders, in one column under
// the strip (at most 700 points wide with narrow content on). The feed is
// dark in either appearance.
//
// Pure view building; main loop. The strip's and tiles' pictures are drawn
// as coloured stand-ins until the real media views land.
//
//   ui::Node screen = lumoraFeedScreenView(feed.sections(), feed.initialFeed().indicators(), strip);
#pragma once

#include <string>

#include "app/imagegen/feed/camera_roll_layout.h"
#include "app/imagegen/feed/lumora_feed_sections.h"
#include "app/imagegen/feed/lumora_initial_feed.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

struct FeedStripLook {
  enum class Kind { unknown, photoGridGate, minimalGate, deniedFallback, grid };
  Kind kind = Kind::unknown;
  bool collapsed = false;
  // Grid: photos shown and limited access.
  int photos = 0;
  bool limited = false;
};

ui::Node lumoraFeedScreenView(const LumoraFeedSections& sections, const LumoraInitialFeed::Indicators& indicators,
                              const FeedStripLook& strip, bool narrowContent);

// The camera-roll strip alone.
ui::Node lumoraCameraRollView(const FeedStripLook& strip);

}  // namespace zorb::imagegen
