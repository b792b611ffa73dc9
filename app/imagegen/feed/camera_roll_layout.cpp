/*
 * Computes the strip's layout and gate choices from plain values, with no state between calls. The
 * number of indices from `visiblePhotoIndices` suits `cameraRollRows`, whose result is the `rows`
 * that `cameraRollCellRadii` expects. `resolvePresentationType` reads the experiment's text
 * through `gatePresentationFromString`.
 */
#include "app/imagegen/feed/camera_roll_layout.h"

#include <algorithm>

namespace zorb::imagegen {

std::vector<std::size_t> visiblePhotoIndices(std::size_t count, std::optional<int> limit, int startIndex) {
  std::vector<std::size_t> out;
  // Without a limit the list keeps its order and `startIndex` is ignored.
  if (!limit) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(i);
    return out;
  }
  // Must come before the remainder below, which would divide by zero.
  if (count == 0) return out;
  // A negative limit shows nothing, and the cap at `count` keeps an index from coming twice. With
  // 5 photos, limit 3 and start 4 the result is 4, 0, 1.
  const std::size_t shown = std::min(count, static_cast<std::size_t>(std::max(*limit, 0)));
  const std::size_t start = static_cast<std::size_t>(std::max(startIndex, 0)) % count;
  for (std::size_t i = 0; i < shown; ++i) out.push_back((start + i) % count);
  return out;
}

int cameraRollRows(std::size_t visible) { return visible < 4 ? 1 : 2; }

// Cell 3 of two rows is row 1, column 0, and gets {3, 3, 3, 32}; cell 2 of a single row holds both
// trailing corners and gets {3, 32, 32, 3}.
std::array<double, 4> cameraRollCellRadii(int k, int rows) {
  constexpr double outer = 32, inner = 3;
  const int row = k / 3, column = k % 3;
  const bool lastRow = row == rows - 1;
  return {k == 0 ? outer : inner, row == 0 && column == 2 ? outer : inner,
          (rows == 1 && k == 2) || (rows == 2 && k == 5) ? outer : inner, column == 0 && lastRow ? outer : inner};
}

// The names must stay the same as those in `toString`, and the match is exact.
std::optional<GatePresentation> gatePresentationFromString(std::string_view raw) {
  if (raw == "photo_grid") return GatePresentation::photoGrid;
  if (raw == "collapsed_photo_grid") return GatePresentation::collapsedPhotoGrid;
  if (raw == "minimal_text_only") return GatePresentation::minimalTextOnly;
  if (raw == "photo_grid_auto_collapse") return GatePresentation::photoGridAutoCollapse;
  return std::nullopt;
}

std::string_view toString(GatePresentation presentation) {
  switch (presentation) {
    case GatePresentation::photoGrid: return "photo_grid";
    case GatePresentation::collapsedPhotoGrid: return "collapsed_photo_grid";
    case GatePresentation::minimalTextOnly: return "minimal_text_only";
    case GatePresentation::photoGridAutoCollapse: return "photo_grid_auto_collapse";
  }
  // Reached only by a value outside the enumerators.
  return "photo_grid";
}

GatePresentation resolvePresentationType(bool experimentActive, const std::optional<std::string>& parameter,
                                         bool minimalUpsellEnabled) {
  if (experimentActive) {
    // A missing parameter counts as "photo_grid", while an unknown name falls through to the flag
    // below, as if the experiment were off.
    if (auto chosen = gatePresentationFromString(parameter.value_or("photo_grid"))) return *chosen;
  }
  return minimalUpsellEnabled ? GatePresentation::minimalTextOnly : GatePresentation::photoGridAutoCollapse;
}

// Strictly more: with 3, the third open still starts expanded and the fourth collapsed.
bool resolveAutoCollapse(int appOpenCount, int collapseAfterOpens) { return collapseAfterOpens < appOpenCount; }

std::string_view authorizationStatusName(int rawStatus) {
  switch (rawStatus) {
    case 0: return "notDetermined";
    case 1: return "restricted";
    case 2: return "denied";
    case 3: return "authorized";
    case 4: return "limited";
    default: return "unknown_default";
  }
}

std::array<std::vector<std::string>, 3> demoVideoRows(const std::vector<std::string>& urls, int step) {
  std::vector<std::vector<std::string>> groups;
  // Stops at three groups, so URLs after the ninth are not used; 7 URLs give groups of 3, 3 and 1.
  for (std::size_t i = 0; i < urls.size() && groups.size() < 3; i += 3) {
    groups.emplace_back(urls.begin() + static_cast<std::ptrdiff_t>(i),
                        urls.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, urls.size())));
  }
  std::array<std::vector<std::string>, 3> rows;
  if (groups.empty()) return rows;
  // The remainder of a negative number is negative or zero in C++, so 3 is added before the second
  // one: step -1 gives 2.
  const std::size_t first = static_cast<std::size_t>(((step % 3) + 3) % 3);
  // With three groups, step 1 gives groups 1, 2, 0; with two, step 0 gives 0, 1, 0.
  for (std::size_t row = 0; row < 3; ++row) rows[row] = groups[(first + row) % groups.size()];
  return rows;
}

}  // namespace zorb::imagegen
