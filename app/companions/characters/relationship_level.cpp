/*
 * Finds the level of a score by a walk over a table of floors, then turns level and raw score into
 * vertical positions measured from the bar's top.
 */
#include "app/companions/characters/relationship_level.h"

#include <algorithm>
#include <array>

namespace zorb::companions {

namespace {
constexpr std::array<std::int64_t, 10> kFloors{0, 100, 200, 350, 500, 1000, 2000, 3000, 4000, 20000};
constexpr std::int64_t kThreshold = 100;
}  // namespace

RelationshipLevel relationshipLevel(std::int64_t e) {
  if (e < 0) return {1, 0};
  if (e >= kFloors.back()) {
    std::int64_t over = e - kFloors.back();
    // 27500 is 7500 over the last floor: level 10 + 1 = 11, progress 2500 / 5000 = 0.5.
    return {10 + over / 5000, static_cast<double>(over % 5000) / 5000.0};
  }
  for (std::size_t l = 1; l < kFloors.size(); ++l) {
    if (e < kFloors[l]) {
      return {static_cast<std::int64_t>(l),
              static_cast<double>(e - kFloors[l - 1]) / static_cast<double>(kFloors[l] - kFloors[l - 1])};
    }
  }
  return {1, 0};
}

RelationshipMeterLayout relationshipMeterLayout(std::int64_t score, double h) {
  RelationshipMeterLayout layout;
  RelationshipLevel level = relationshipLevel(score);
  layout.fillTop = h * (1 - level.progress);
  // The marker follows the raw score from 0 to 100, not the level: at 150 and h 250, fillTop is
  // 125 but markerY is 0.
  layout.markerY = h * (1 - static_cast<double>(std::clamp<std::int64_t>(score, 0, 100)) / 100.0);
  layout.highlighted = score >= kThreshold;
  layout.lift = layout.highlighted ? 5 : 0;
  layout.purpleTrack = score > 99;
  return layout;
}

}  // namespace zorb::companions
