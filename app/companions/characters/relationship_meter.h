// RelationshipMeter: the small bar that shows the companion's relationship
// experience while it changes during a call: the fill within the current
// level (relationship_level.h), a heart with the level number, and a label
// with the signed size of the last change. It is invisible until the score
// changes; then it fades in, and 1.5 s after the last change it fades out
// (the change label 1 s after it). A burst of changes keeps it up and shows
// the newest change only.
//
// Declarative node; built on the main loop. Its timers run on the window's
// timeline and end with the view.
//   Node meter = RelationshipMeter(users.currentRelationshipExp()).padding(...);
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

inline constexpr double kRelationshipMeterWidth = 16;
inline constexpr double kRelationshipMeterHeight = 250;

ui::Node RelationshipMeter(std::int64_t score);

// The change label's text: "+5", "+0", "-3".
std::string relationshipChangeText(std::int64_t delta);

}  // namespace zorb::companions
