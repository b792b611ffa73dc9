// ParsedTableView: a markdown table of an answer card as a compact grid: a
// semibold header row, a divider above every data row, an optional leading
// column of ranks (the first header containing "rank" moves there) or row
// numbers, an optional small image before each row's first cell, one
// highlighted row, and a "Show more" control under a first window of rows
// (ExpandableRowsView). Numbering and highlighting use absolute row
// indices. A row shorter than the rank column shows no leading cell.
//
// Declarative node; built and run on the main loop. Row images load through
// the given pipeline (none: no images are drawn).
//
//   Node standings = ParsedTableView(table, {.images = logos, .highlightedRow = 2, .pipeline = pipeline});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/parsed_table.h"
#include "app/ui/lazy_image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

struct ParsedTableViewOptions {
  // One image address per row, in row order.
  std::optional<std::vector<std::string>> images;
  std::optional<int> initialVisibleRowsCount = 5;
  std::optional<int> highlightedRow;
  bool showNumberedList = false;
  bool isScrollable = true;
  ui::HorizontalAlignment firstColumnAlignment = ui::HorizontalAlignment::leading;
  ui::HorizontalAlignment columnAlignment = ui::HorizontalAlignment::trailing;
  // Lengths at the default text size.
  double innerHorizontalPadding = 16;
  double innerVerticalPadding = 12;
  double minWidth = 30;
  double imageLength = 17;
  double imageMargin = 10;
  appui::ImagePipeline pipeline;
};

// The position of the first header containing "rank" (any case), if any.
std::optional<std::size_t> rankColumn(const std::vector<std::string>& headers);

ui::Node ParsedTableView(ParsedTable table, ParsedTableViewOptions options = {});

// The highlight behind a row: the accent colour at 0.08 opacity, brightened
// by 0.2 in the dark appearance.
ui::Color tableHighlightColor(bool dark);

}  // namespace zorb::cards
