// LumoraFeedScreen::Redraw: the object the hosted feed view observes; the
// screen signals it whenever the feed is to be drawn again.
#pragma once

#include "app/imagegen/feed/lumora_feed_screen.h"
#include "platform/ui/declarative/state.h"

namespace zorb::imagegen {

struct LumoraFeedScreen::Redraw : ui::ObservableObject {};

}  // namespace zorb::imagegen
