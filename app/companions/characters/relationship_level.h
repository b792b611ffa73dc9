// The relationship meter's levels: level floors 0, 100, 200, 350, 500, 1000,
// 2000, 3000, 4000 and 20000; beyond 20000 one level every 5000. Gives the
// level of an experience value and the progress within it (0 to 1), and the
// meter's layout in a bar of a given height.
//
// Plain functions; any thread.
//   auto [level, progress] = relationshipLevel(150);   // 2, 0.5
#pragma once

#include <cstdint>

namespace zorb::companions {

struct RelationshipLevel {
  std::int64_t level = 1;
  double progress = 0;
  friend bool operator==(const RelationshipLevel&, const RelationshipLevel&) = default;
};

RelationshipLevel relationshipLevel(std::int64_t experience);

// Where the meter draws its parts in a bar `height` points high.
struct RelationshipMeterLayout {
  double fillTop = 0;      // top edge of the fill
  double markerY = 0;      // the heart marker's centre line
  double lift = 0;         // raised by 5 at or above the threshold
  bool highlighted = false;  // score at or above the threshold (100)
  bool purpleTrack = false;  // score above 99
};

RelationshipMeterLayout relationshipMeterLayout(std::int64_t score, double height);

}  // namespace zorb::companions
