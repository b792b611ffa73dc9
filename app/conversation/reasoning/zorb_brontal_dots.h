// The dot grids of a multi-agent row: where each dot lies and how it is
// filled, for the intro grid (dim, flashing, random flicker, a sweep) and
// the progress grid (columns filled from the leading edge, the newest
// bottom dot pulsing). The views draw what these functions return.
//
// The flicker keeps no state: each dot's value follows from its position,
// the tick (which changes every 0.15 s) and the view's seed, through a
// small multiply-add generator per dot.
//
// Pure functions; any thread.
//
//   auto dots = brontalProgressDots({.rows = 4, .width = 300}, 0.5, false, 1.0);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zorb::conversation {

enum class ZorbBrontalInitializingState { dormant, flashing, initializing, initialized, showActualProgress };

struct BrontalGridGeometry {
  int rows = 1;
  double width = 0;
  double dotSpacing = 2.5;
  double dotSize = 3;
  double pitch() const { return dotSpacing + dotSize; }
  // The canvas width over the pitch, truncated; 0 for a width that is not
  // finite or positive.
  int columns() const;
  double height() const { return dotSpacing * (rows - 1) + dotSize * rows; }
};

struct BrontalDot {
  enum class Fill { secondary, accent };
  int row = 0;
  int column = 0;
  // Top-left corner of the dot's square; the dot is the inscribed circle.
  double x = 0;
  double y = 0;
  Fill fill = Fill::secondary;
  double opacity = 1;
};

// The flicker draw u in -0.2 ... 0.5 of dot (row, column) at `tick` with
// the view's `seed`.
double brontalFlicker(int row, int column, double tick, std::uint64_t seed);

// The intro grid at date `date` (seconds; the tick is floor(date / 0.15)).
std::vector<BrontalDot> brontalInitializingDots(const BrontalGridGeometry& grid, ZorbBrontalInitializingState state,
                                                int colsToAnimate, double date,
                                                std::optional<double> initializedStartDate, std::uint64_t seed);

// The progress grid with pulse `pulse` (0 ... 1) for the lead dot. A
// progress that is not finite counts as 0.
std::vector<BrontalDot> brontalProgressDots(const BrontalGridGeometry& grid, double progress, bool isFinished,
                                            double pulse);

}  // namespace zorb::conversation
