// The oldest renderer's tables: a MarkdownTableView filled with a header
// row, a preview of the first body rows and all body rows.
#include "app/markdown/markdown_table_view.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using namespace ui::nodes;
using markup::Markup;
using markup::NodeKind;
using ui::Node;

namespace {

// The cells of a table head: its own cells, or those of the one row it holds.
std::vector<Markup> headCells(const Markup& head) {
  std::vector<Markup> cells;
  for (const Markup& child : head.children()) {
    if (child.kind() == NodeKind::TableCell) {
      cells.push_back(child);
    } else if (child.kind() == NodeKind::TableRow) {
      for (const Markup& cell : child.children()) cells.push_back(cell);
    }
  }
  return cells;
}

template <class T>
Node styled(Node node, const std::optional<T>& style) {
  return style ? node.foregroundStyle(*style) : node;
}

}  // namespace

const ui::PreferenceKey<std::vector<int>>& verticalBordersPreferenceKey() {
  static const ui::PreferenceKey<std::vector<int>> key{
      "VerticalBordersPreferenceKey", {}, [](std::vector<int>& value, const std::vector<int>& next) {
        value.insert(value.end(), next.begin(), next.end());
      }};
  return key;
}

Node OldRenderer::headerRow(const Markup& head) {
  const TableOptions& options = configuration_.tableOptions;
  std::vector<Node> cells;
  const std::vector<Markup> markupCells = headCells(head);
  for (std::size_t i = 0; i < markupCells.size(); ++i) {
    Node cell = rowPresentation(visit(markupCells[i])).font(configuration_.fontGroup.tableHeader).fixedSize(false, true);
    cell = styled(cell, configuration_.foregroundStyleGroup.style(ColorableComponent::tableHeader))
               .padding(options.cellPadding)
               .maxWidth(1e300, ui::Alignment::leading());
    std::vector<int> border;
    if (i > 0) border.push_back(static_cast<int>(i));
    cells.push_back(cell.preference(verticalBordersPreferenceKey(), std::move(border)));
  }
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(cells));
}

Node OldRenderer::bodyRow(const Markup& row, std::size_t index) {
  Node line = rowPresentation(visit(row)).font(configuration_.fontGroup.tableBody);
  line = styled(line, configuration_.foregroundStyleGroup.style(ColorableComponent::tableBody));
  if (index % 2 == 0) line = line.background(ui::Color::system(ui::SystemColor::label).opacity(0.02));
  return VStack({.spacing = 0}, {Divider(), line});
}

MarkdownTableView OldRenderer::tableView(const Markup& m) {
  MarkdownTableView table;
  table.strokeColor = configuration_.tableOptions.strokeColor;
  table.strokeWidth = configuration_.tableOptions.strokeWidth;
  std::vector<Node> rows;
  for (const Markup& part : m.children()) {
    if (part.kind() == NodeKind::TableHead) {
      table.colsCount = static_cast<int>(headCells(part).size());
      table.tableHead = headerRow(part);
    } else if (part.kind() == NodeKind::TableBody) {
      for (const Markup& row : part.children()) rows.push_back(bodyRow(row, rows.size()));
    }
  }
  table.rowsCount = static_cast<int>(rows.size());
  std::vector<Node> preview(rows.begin(), rows.begin() + std::min<std::size_t>(rows.size(), MarkdownTableView::kPreviewRows));
  table.tableBody = VStack({.spacing = 0}, std::move(preview));
  table.tableBodyFull = VStack({.spacing = 0}, std::move(rows));
  return table;
}

ViewContent OldRenderer::visitTable(const Markup& m) {
  // The table grows with a spring and appears fading and scaling in from
  // its top.
  const ui::Animation spring = ui::Animation::spring(0.6, 1);
  return ViewContent::ofView(tableView(m).body().animation(spring).transition(ui::TransitionKind::scale));
}

ViewContent OldRenderer::visitTableHead(const Markup& m) { return ViewContent::ofView(headerRow(m)); }

ViewContent OldRenderer::visitTableRow(const Markup& m) {
  const TableOptions& options = configuration_.tableOptions;
  std::vector<Node> cells;
  for (const Markup& cell : m.children()) {
    cells.push_back(rowPresentation(visit(cell)).padding(options.cellPadding).maxWidth(1e300, ui::Alignment::leading()));
  }
  return ViewContent::ofView(HStack({.alignment = ui::VerticalAlignment::center}, std::move(cells)));
}

ViewContent OldRenderer::visitTableCell(const Markup& m) { return consolidatedChildren(m); }

}  // namespace zorb::markdown
