// The feed screen drawn from its state: the camera-roll strip (a
// permission gate, the denied fallback or the photo grid), the spinner and
// the "Failed to load media" box of the initial load, and the prompt
// sections with their headers, tiles and placeholders, in one column under
// the strip (at most 700 points wide with narrow content on). The feed is
// dark in either appearance.
//
// Pure view building; main loop. A tile shows its item's picture when
// `pictures` has it (a coloured stand-in until then) and reports taps; the
// strip's photos are coloured stand-ins.
//
//   ui::Node screen = lumoraFeedScreenView(feed.sections(), feed.initialFeed().indicators(), strip);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/feed/camera_roll_layout.h"
#include "app/imagegen/feed/demo_wall_beat.h"
#include "app/imagegen/feed/lumora_feed_sections.h"
#include "app/imagegen/feed/lumora_initial_feed.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/scroll_view_proxy.h"

namespace zorb::imagegen {

struct FeedStripLook {
  enum class Kind { unknown, photoGridGate, minimalGate, deniedFallback, grid };
  Kind kind = Kind::unknown;
  bool collapsed = false;
  // Grid: photos shown and limited access, and the shown photos' pictures
  // where loaded (a coloured stand-in otherwise).
  int photos = 0;
  bool limited = false;
  std::vector<std::optional<ui::Image>> thumbnails;
  // The photo-grid gate's demo video wall, its tiles drawn on the card's
  // beat (the glow's); none: coloured stand-ins.
  std::function<ui::Node(std::shared_ptr<DemoWallBeat> beat)> videos;
  // Whether the gate's wall and glow move; false while the app is off the
  // screen, where they hold still and draw nothing.
  bool moving = true;
};

// What the strip's buttons do; any may be empty.
struct FeedStripActions {
  // A gate's "Continue".
  std::function<void()> continuePressed;
  std::function<void()> seeAll;
  std::function<void()> manageLimitedAccess;
  // The shown photo at this position.
  std::function<void(int index)> photoTapped;
};

// The tiles' pictures and taps; either may be empty.
struct FeedScreenPictures {
  std::function<std::optional<ui::Image>(const LumoraImage&)> picture;
  std::function<void(const LumoraImage&)> tap;
  FeedStripActions strip;
};

// `scroller`, when given, scrolls the feed to its sections by their
// `feedSectionScrollID`; `onScroll`, when given, hears the feed's scroll
// view after every change of its offset.
ui::Node lumoraFeedScreenView(const LumoraFeedSections& sections, const LumoraInitialFeed::Indicators& indicators,
                              const FeedStripLook& strip, bool narrowContent, const FeedScreenPictures& pictures = {},
                              std::shared_ptr<ui::ScrollViewProxy> scroller = nullptr,
                              std::function<void(const ui::ScrollGeometry&)> onScroll = {});

// The scroll target of the section of the prompt with this local id.
std::string feedSectionScrollID(const std::string& localID);

// The accessibility identifier of the tile that shows `item`.
std::string feedTileIdentifier(const LumoraImage& item);

// The camera-roll strip alone.
ui::Node lumoraCameraRollView(const FeedStripLook& strip, const FeedStripActions& actions = {});

}  // namespace zorb::imagegen
