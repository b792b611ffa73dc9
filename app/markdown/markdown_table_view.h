// MarkdownTableView: a markdown table shown as a compact preview: a rounded,
// stroked box with the header row and at most three body rows, then, from
// four body rows on, a button naming the number of hidden rows. A tap on the
// preview or the button opens a sheet with the whole table in a vertical
// scroll view. From three columns on the grid scrolls horizontally inside
// the box, each column (measured width − 16) × 0.5 points wide (120 before
// the first measurement).
//
// `make` builds the view from a table node of the document tree: header
// cells in the table-header font and style, body rows in the table-body
// font and style with every even row tinted, every cell leading-aligned
// whatever the delimiter row says.
//
// A value built anywhere; its body is evaluated on the main loop.
//
//   auto table = MarkdownTableView::make(tableNode, RendererConfiguration::shared(), cellText);
//   host.setRoot(table.body());
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/markdown/renderer_configuration.h"
#include "platform/markdown/markup.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

class MarkdownTableView {
 public:
  static constexpr int kPreviewRows = 3;
  static constexpr double kUnmeasuredColumnWidth = 120;

  // A cell's inline content as a view.
  using CellView = std::function<ui::Node(const markup::Markup& cell)>;

  ui::Color strokeColor;
  double strokeWidth = 0.6;
  int colsCount = 0;
  int rowsCount = 0;
  ui::Node tableHead;
  ui::Node tableBody;      // the preview rows
  ui::Node tableBodyFull;  // every row

  // Builds the view of `table` (a Table node); `cellView` null shows each
  // cell's plain text.
  static MarkdownTableView make(const markup::Markup& table, const RendererConfiguration& configuration,
                                CellView cellView = nullptr);

  // Column width for a measured container width (none before measuring);
  // never negative.
  static double columnWidth(std::optional<double> measuredWidth);
  // The more-rows button's label: "+", the hidden row count, " rows".
  static std::string moreRowsLabel(int rowsCount);

  // The preview box with its sheet.
  ui::Node body() const;

 private:
  // The grid (header over `rows`) with its column borders, scrolling
  // horizontally from three columns on.
  ui::Node content(const ui::Node& rows) const;
};

}  // namespace zorb::markdown
