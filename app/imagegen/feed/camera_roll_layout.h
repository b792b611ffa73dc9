// The decisions of the camera-roll strip that do not depend on drawing:
// which photos show (a window that wraps around the fetched list), one or
// two rows of three, the corner radii of each cell, which permission gate
// shows and whether the photo-grid gate starts collapsed, the status names
// of analytics, and the rows of the demo video wall.
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/photos/photo_library.h"

namespace zorb::imagegen {

// Indices into a list of `count` photos shown with `limit` (none: all) from
// `startIndex`: (s + i) mod n for i below min(n, limit), s = start mod n.
std::vector<std::size_t> visiblePhotoIndices(std::size_t count, std::optional<int> limit, int startIndex);

// 1 when fewer than four photos show, else 2.
int cameraRollRows(std::size_t visible);

// Top-leading, top-trailing, bottom-trailing, bottom-leading radius of cell
// `k` (row * 3 + column) in a grid of `rows` rows: 32 on the grid's outer
// corners, 3 elsewhere.
std::array<double, 4> cameraRollCellRadii(int k, int rows);

enum class GatePresentation { photoGrid, collapsedPhotoGrid, minimalTextOnly, photoGridAutoCollapse };

std::optional<GatePresentation> gatePresentationFromString(std::string_view raw);
std::string_view toString(GatePresentation presentation);

// The experiment's parameter when it is active and names a presentation;
// else the text-only gate when its flag is on, else the auto-collapsing grid.
GatePresentation resolvePresentationType(bool experimentActive, const std::optional<std::string>& parameter,
                                         bool minimalUpsellEnabled);

// The auto-collapsing gate starts collapsed once the app was opened more
// often than `collapseAfterOpens` (default 3).
bool resolveAutoCollapse(int appOpenCount, int collapseAfterOpens);

// "notDetermined", "restricted", "denied", "authorized", "limited", or
// "unknown_default" for any other raw value.
std::string_view authorizationStatusName(int rawStatus);

// The demo wall's three rows at `step` (0, 1, 2 repeating) from the groups
// of three among `urls`; with fewer than nine the rows cycle through the
// groups there are (a short last group included), empty rows when none.
std::array<std::vector<std::string>, 3> demoVideoRows(const std::vector<std::string>& urls, int step);

}  // namespace zorb::imagegen
