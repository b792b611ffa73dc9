/*
 * Builds the node for a parsed table: one header row, then a divider and a line of cells for each
 * row in the window. ParsedTableView hands a row count and a body function to ExpandableRowsView,
 * and the body builds the grid for the range it is given, or for all rows without one. The rank
 * column is taken out of its place in both header and data rows and shown in front, so both loops
 * must skip the same index. Lengths are scaled inside the component, where the build context is at
 * hand.
 */
#include "app/cards/parsed_table_view.h"

#include <algorithm>
#include <utility>

#include "app/cards/card_image_request.h"
#include "app/cards/card_segmented_control.h"
#include "app/cards/expandable_rows_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/grid.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// Only the text is lowercased, so the word must be passed in lower case.
bool containsWord(const std::string& text, std::string_view word) {
  return foundation::lowercased(text).find(word) != std::string::npos;
}

// Anything but leading, centre included, is anchored at the trailing edge.
ui::UnitPoint anchorFor(ui::HorizontalAlignment alignment) {
  return alignment == ui::HorizontalAlignment::leading ? ui::UnitPoint::leading() : ui::UnitPoint::trailing();
}

ui::Alignment frameAlignment(ui::HorizontalAlignment alignment) { return {alignment, ui::VerticalAlignment::center}; }

}  // namespace

std::optional<std::size_t> rankColumn(const std::vector<std::string>& headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (containsWord(headers[i], "rank")) return i;
  }
  return std::nullopt;
}

ui::Color tableHighlightColor(bool dark) {
  ui::TraitCollection traits;
  traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  // The accent is resolved for the wanted appearance first, then converted to sRGB so that its
  // components can be read and raised.
  const ui::Color accent = cardAccentColor().resolved(traits).toSRGB();
  if (!dark) return accent.withAlphaComponent(0.08);
  // The cap keeps components in range: 0.5 becomes 0.7, and 0.9 becomes 1.0.
  auto lift = [](double c) { return std::min(1.0, c + 0.2); };
  return ui::Color(lift(accent.red()), lift(accent.green()), lift(accent.blue()), 0.08);
}

ui::Node ParsedTableView(ParsedTable table, ParsedTableViewOptions o) {
  // The count has to be taken before the next statement moves the table into the body.
  const int count = static_cast<int>(table.rows.size());
  auto body = [table = std::move(table), o](std::optional<RowRange> range) {
    // The component captures its own copies of the table and options, so it does not depend on the
    // body function staying alive.
    return Component([table, o, range](ui::BuildContext& ctx) {
      const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
      const double hPad = appui::scaledMetric(ctx, o.innerHorizontalPadding);
      const double vPad = appui::scaledMetric(ctx, o.innerVerticalPadding);
      const double minWidth = appui::scaledMetric(ctx, o.minWidth);
      const double imageLength = appui::scaledMetric(ctx, o.imageLength);
      const double imageMargin = appui::scaledMetric(ctx, o.imageMargin);
      const auto assets = ctx.environmentObject<appui::AuthenticatedAssetRequests>();
      const std::optional<std::size_t> rank = rankColumn(table.headers);
      const bool leadingColumn = rank.has_value() || o.showNumberedList;

      std::vector<ui::GridRow> rows;
      ui::GridRow header;
      std::size_t position = 0;
      for (std::size_t h = 0; h < table.headers.size(); ++h) {
        if (rank && h == *rank) continue;
        const std::string& text = table.headers[h];
        // Position counts the headers shown, not those read. With rank at index 0, the header at
        // index 1 is the first and gets the first column's alignment.
        const bool first = position == 0;
        const auto alignment = first ? o.firstColumnAlignment : o.columnAlignment;
        // With a leading column the first header spans two grid columns, because the data rows
        // have an extra cell in front. Headers Rank, Team, Wins give Team a span of 2 and Wins 1,
        // matching the three cells of a data row. A header containing "alignment" shows no text
        // but keeps its cell, so later columns do not shift.
        header.cells.push_back(
            {Text(containsWord(text, "alignment") ? std::string() : text)
                 .fontWeight(ui::FontWeight::semibold)
                 .frame(minWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        ui::Alignment::trailing())
                 .padding(ui::Edge::horizontal, hPad)
                 .padding(ui::Edge::vertical, vPad)
                 .id("header:" + text),
             first && leadingColumn ? 2 : 1, anchorFor(alignment)});
        ++position;
      }
      rows.push_back(std::move(header));

      const int lower = range ? range->lower : 0;
      const int upper = range ? range->upper : static_cast<int>(table.rows.size());
      // The index stays absolute within the table, which keeps numbers, images and the highlight
      // right when the range does not start at 0.
      for (int a = lower; a < upper; ++a) {
        const std::vector<std::string>& row = table.rows[static_cast<std::size_t>(a)];
        rows.push_back(ui::GridRow::fullWidth(Divider()));
        ui::GridRow line;
        if (leadingColumn) {
          std::string lead;
          if (rank) {
            // A row too short for the rank column still gets a leading cell, with empty text, so
            // its other cells stay under their headers.
            lead = *rank < row.size() ? row[*rank] : std::string();
          } else {
            lead = std::to_string(a + 1);
          }
          line.cells.push_back({Text(lead)
                                    .padding(ui::Edge::leading, hPad)
                                    .padding(ui::Edge::vertical, vPad)
                                    .maxWidth(),
                                1, ui::UnitPoint::center()});
        }
        std::size_t c = 0;
        for (std::size_t k = 0; k < row.size(); ++k) {
          // The same skip as in the header; c then counts the shown cells, and k stays the index
          // into the row.
          if (rank && k == *rank) continue;
          const auto alignment = c == 0 ? o.firstColumnAlignment : o.columnAlignment;
          ui::Node text = Text(linkText(row[k])).fixedSize(true, false);
          if (o.images) {
            std::vector<ui::Node> parts;
            const auto index = static_cast<std::size_t>(a);
            // Only the first shown cell can carry a picture, and only if the list reaches this
            // row; a shorter image list leaves the remaining rows without one.
            if (c == 0 && index < o.images->size() && o.pipeline) {
              auto request = cardImageRequest((*o.images)[index], assets.get());
              // The clear rectangle holds the picture's place when no request can be made, so the
              // names stay lined up.
              ui::Node picture = Rectangle().fill(ui::Color::clear());
              if (request) {
                picture = appui::LazyImage(std::move(*request), o.pipeline,
                                           [](const appui::LazyImageState& s) {
                                             return s.image ? ImageNode(*s.image).resizable().aspectRatio(std::nullopt)
                                                            : Rectangle().fill(ui::Color::clear());
                                           });
              }
              parts.push_back(picture.frame(imageLength, imageLength));
            }
            parts.push_back(text);
            text = HStack({.alignment = ui::VerticalAlignment::center, .spacing = imageMargin}, std::move(parts));
          }
          // The huge maximum width lets the cell fill its column, where the alignment then places
          // the text.
          line.cells.push_back({text.padding(ui::Edge::horizontal, hPad)
                                    .padding(ui::Edge::vertical, vPad)
                                    .maxWidth(1e300, frameAlignment(alignment)),
                                1, anchorFor(alignment)});
          ++c;
        }
        if (o.highlightedRow && *o.highlightedRow == a) line.background = Rectangle().fill(tableHighlightColor(dark));
        rows.push_back(std::move(line));
      }
      ui::Node grid = Grid({.horizontalSpacing = 0, .verticalSpacing = 0}, std::move(rows));
      // The sideways scroll is as tall as its grid: it never takes more of
      // the card's height than its rows, nor less.
      if (o.isScrollable) return ScrollView(ui::ScrollAxis::horizontal, grid, false).fixedSize(false, true);
      return grid;
    });
  };
  return ExpandableRowsView(count, o.initialVisibleRowsCount, o.highlightedRow, std::move(body));
}

}  // namespace zorb::cards
