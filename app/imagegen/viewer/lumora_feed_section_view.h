// The feed's prompt sections as the viewer shows them: a LumoraPromptSection
// (header, rows of the library's tiles, placeholder row) for each section
// record of the feed, kept in step with it (header text, rows and their
// items, truncation) and measured and scrolled for it. The section's tile
// events are answered the feed's way: a tap goes to the feed, favourites,
// pictures, videos and saving to the engine's services, the header's
// delete to the feed. Tiles come from, and go back to, one pool shared by
// every section of the feed.
//
// Main loop only. The views hold the feed's calls and the services; the
// feed owns the views through its records.
//
//   deps.sectionViews = lumoraFeedSectionViews(link.services(timeline));
#pragma once

#include "app/imagegen/feed/feed_prompt_section.h"
#include "app/imagegen/viewer/lightbox_services.h"

namespace zorb::imagegen {

FeedSectionViews lumoraFeedSectionViews(LightboxServices services);

}  // namespace zorb::imagegen
