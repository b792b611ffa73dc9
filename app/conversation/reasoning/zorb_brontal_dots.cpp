/*
 * Computes the dots of both grids from plain numbers, so equal arguments give equal dots. The
 * geometry turns a width into a column count; each grid function walks the rows and columns and
 * returns the dots in row order. The intro grid returns only its lit columns, while the progress
 * grid returns every column. The flicker runs a fresh generator per dot, started from its position
 * and the tick.
 */
#include "app/conversation/reasoning/zorb_brontal_dots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorb::conversation {

namespace {

// `__extension__` keeps pedantic builds from warning about the 128-bit type, a GCC and Clang
// extension needed for the full 64 by 64 bit product.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kRange = (std::uint64_t{1} << 53) + 1;  // k in 0 ... 2^53
constexpr std::uint64_t kRejectBelow = 9007199254738945ULL;    // (2^64 - kRange) mod kRange

// One flicker generator: s <- s * seed + 1 (mod 2^64) per draw.
struct DotGenerator {
  std::uint64_t state;
  std::uint64_t seed;
  std::uint64_t next() { return state = state * seed + 1; }
};

}  // namespace

int BrontalGridGeometry::columns() const {
  if (!std::isfinite(width) || width <= 0 || pitch() <= 0) return 0;
  // A width of 300 at the default pitch of 5.5 gives 54.5, so 54 columns. The cap below keeps a
  // huge width from overflowing the int cast.
  const double n = std::floor(width / pitch());
  return n > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() / 2 : static_cast<int>(n);
}

double brontalFlicker(int row, int column, double tick, std::uint64_t seed) {
  // The added ones keep row 0 and column 0 from starting at 0 on every tick. Equal products share
  // a value: dot (0, 1) matches dot (1, 0).
  const double start = std::fmod(static_cast<double>(row + 1) * static_cast<double>(column + 1) * tick, 18446744073709551616.0);
  DotGenerator g{start >= 0 && std::isfinite(start) ? static_cast<std::uint64_t>(start) : 0, seed};
  for (;;) {
    const Uint128 product = static_cast<Uint128>(g.next()) * kRange;
    // Redraws the few products that would favour some values of k, so each k from 0 to 2^53 is
    // equally likely.
    if (static_cast<std::uint64_t>(product) < kRejectBelow) continue;
    const auto k = static_cast<std::uint64_t>(product >> 64);
    if (k == (std::uint64_t{1} << 53)) return 0.5;
    return -0.2 + 0.7 * static_cast<double>(k) * 0x1p-53;
  }
}

std::vector<BrontalDot> brontalInitializingDots(const BrontalGridGeometry& grid, ZorbBrontalInitializingState state,
                                                int colsToAnimate, double date,
                                                std::optional<double> initializedStartDate, std::uint64_t seed) {
  const int columns = grid.columns();
  double lit = colsToAnimate;
  if (state == ZorbBrontalInitializingState::initialized && initializedStartDate) {
    // One more column every 0.02 s: half a second after the start adds 25.
    const double swept = std::trunc((date - *initializedStartDate) / 0.02);
    if (std::isfinite(swept)) lit += swept;
  }
  std::vector<BrontalDot> dots;
  if (grid.rows <= 0 || columns <= 0) return dots;
  const int count = static_cast<int>(std::clamp(lit, 0.0, static_cast<double>(columns)));
  const double frac = static_cast<double>(count) / columns;
  // As the sweep widens, the base falls from 0.5 to 0.15 and the spread from 1 to 0, so the
  // flicker settles into even dim dots. With 4 of 54 columns lit the base is about 0.47 and the
  // spread 0.93.
  const double base = 0.5 - 0.35 * frac;
  const double spread = std::max(0.0, 1 - frac);
  const double tick = std::floor(date / 0.15);
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < count; ++c) {
      double v = 0.15;
      switch (state) {
        case ZorbBrontalInitializingState::flashing: v = 0.5; break;
        case ZorbBrontalInitializingState::initializing:
        case ZorbBrontalInitializingState::initialized: v = base + spread * brontalFlicker(r, c, tick, seed); break;
        default: break;
      }
      dots.push_back({r, c, c * grid.pitch(), r * grid.pitch(), BrontalDot::Fill::secondary, v});
    }
  }
  return dots;
}

std::vector<BrontalDot> brontalProgressDots(const BrontalGridGeometry& grid, double progress, bool isFinished,
                                            double pulse) {
  const int columns = grid.columns();
  std::vector<BrontalDot> dots;
  if (grid.rows <= 0 || columns <= 0) return dots;
  if (!std::isfinite(progress)) progress = 0;
  // Past the last column every column is filled; the cap keeps the count an int.
  const double rounded = std::round(std::clamp(progress, 0.0, 2.0) * columns);
  // At least one column is filled, so even a progress of 0 has a lead dot.
  const int filled = std::max(1, static_cast<int>(rounded));
  const int lead = filled - 1;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      BrontalDot dot{r, c, c * grid.pitch(), r * grid.pitch()};
      // With 54 columns and a progress of 0.5, 27 are filled and the bottom dot of column 26
      // pulses between 0.3 and 1. Beyond the last column no dot matches.
      if (c == lead && r == grid.rows - 1 && !isFinished) {
        dot.fill = BrontalDot::Fill::accent;
        dot.opacity = pulse * 0.7 + 0.3;
      } else if (c < filled) {
        dot.fill = BrontalDot::Fill::accent;
      } else {
        dot.opacity = 0.15;
      }
      dots.push_back(dot);
    }
  }
  return dots;
}

}  // namespace zorb::conversation
