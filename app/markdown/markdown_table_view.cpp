#include "app/markdown/markdown_table_view.h"

#include <algorithm>
#include <memory>

#include "app/markdown/markdown_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Alignment;
using ui::Node;

namespace {

std::vector<markup::Markup> childrenOfKind(const markup::Markup& node, markup::NodeKind kind) {
  std::vector<markup::Markup> out;
  for (const markup::Markup& child : node.children()) {
    if (child.kind() == kind) out.push_back(child);
  }
  return out;
}

// The cells of a row, each padded and as wide as it may grow, leading-aligned.
std::vector<Node> cellViews(const markup::Markup& row, const RendererConfiguration& configuration,
                            const MarkdownTableView::CellView& cellView) {
  std::vector<Node> cells;
  for (const markup::Markup& cell : childrenOfKind(row, markup::NodeKind::TableCell)) {
    cells.push_back(cellView(cell)
                        .padding(configuration.tableOptions.cellPadding)
                        .maxWidth(1e300, Alignment::leading()));
  }
  return cells;
}

}  // namespace

double MarkdownTableView::columnWidth(std::optional<double> measuredWidth) {
  if (!measuredWidth) return kUnmeasuredColumnWidth;
  return std::max(0.0, (*measuredWidth - 16) * 0.5);
}

std::string MarkdownTableView::moreRowsLabel(int rowsCount) {
  return "+" + std::to_string(rowsCount - kPreviewRows) + " rows";
}

MarkdownTableView MarkdownTableView::make(const markup::Markup& table, const RendererConfiguration& configuration,
                                          CellView cellView) {
  if (!cellView) cellView = [](const markup::Markup& cell) { return Text(cell.plainText()); };
  const auto& fonts = configuration.fontGroup;
  MarkdownTableView view;
  view.strokeColor = configuration.tableOptions.strokeColor;
  view.strokeWidth = configuration.tableOptions.strokeWidth;

  std::vector<markup::Markup> heads = childrenOfKind(table, markup::NodeKind::TableHead);
  std::vector<Node> headerCells;
  if (!heads.empty()) {
    for (const markup::Markup& cell : childrenOfKind(heads.front(), markup::NodeKind::TableCell)) {
      headerCells.push_back(cellView(cell)
                                .font(fonts.tableHeader)
                                .fixedSize(false, true)
                                .padding(configuration.tableOptions.cellPadding)
                                .maxWidth(1e300, Alignment::leading()));
    }
  }
  view.colsCount = static_cast<int>(headerCells.size());
  view.tableHead = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(headerCells));

  std::vector<Node> rows;
  for (const markup::Markup& body : childrenOfKind(table, markup::NodeKind::TableBody)) {
    for (const markup::Markup& row : childrenOfKind(body, markup::NodeKind::TableRow)) {
      Node line = HStack({.alignment = ui::VerticalAlignment::top}, cellViews(row, configuration, cellView))
                      .font(fonts.tableBody);
      if (rows.size() % 2 == 0) line = line.background(ui::Color::system(ui::SystemColor::label).opacity(0.03));
      rows.push_back(VStack({.spacing = 0}, {Divider(), line}));
    }
  }
  view.rowsCount = static_cast<int>(rows.size());
  std::vector<Node> preview(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), kPreviewRows));
  view.tableBody = VStack({.spacing = 0}, std::move(preview));
  view.tableBodyFull = VStack({.spacing = 0}, std::move(rows));
  return view;
}

Node MarkdownTableView::content(const Node& rows) const {
  // One strip centred on each boundary between neighbouring columns, none at
  // the outer edges, spanning header and body.
  std::vector<Node> columns;
  for (int i = 0; i < colsCount; ++i) {
    Node column = ColorNode(ui::Color::clear()).maxWidth();
    if (i > 0) {
      column = column.overlay(Rectangle().fill(strokeColor).frame(strokeWidth, std::nullopt).offset(-strokeWidth * 0.5, 0),
                              Alignment::leading());
    }
    columns.push_back(column);
  }
  Node grid = VStack({.spacing = 0}, {tableHead, rows}).background(HStack({.spacing = 0}, std::move(columns)));

  const int cols = colsCount;
  return Component([grid, cols](ui::BuildContext& ctx) {
    // Text inside a table shows as plain text.
    MarkdownOptions options = ctx.environment(markdownOptionsKey());
    options.isInTable = true;
    auto measured = ctx.state<std::optional<double>>(std::nullopt);
    Node inner = cols < 3 ? grid
                          : ScrollView(ui::ScrollAxis::horizontal,
                                       grid.frame(cols * columnWidth(measured.get()), std::nullopt), false)
                              .fixedSize(false, true);
    return VStack({inner})
        .maxWidth()
        .background(GeometryReader([measured](const ui::GeometryProxy& proxy) {
          double width = proxy.size.width;
          if (measured.get() != width) measured.set(width);
          return EmptyNode();
        }))
        .environment(markdownOptionsKey(), options);
  });
}

Node MarkdownTableView::body() const {
  const MarkdownTableView self = *this;
  return Component([self](ui::BuildContext& ctx) {
    auto isPresented = ctx.state<bool>(false);
    ui::Binding<bool> presented([isPresented] { return isPresented.get(); },
                                [isPresented](bool value) { isPresented.set(value); });
    std::vector<Node> parts{self.content(self.tableBody).onTapGesture([isPresented] { isPresented.set(true); })};
    if (self.rowsCount > kPreviewRows) {
      parts.push_back(Divider());
      parts.push_back(Button(Text(moreRowsLabel(self.rowsCount))
                                 .foregroundColor(ui::Color::system(ui::SystemColor::systemBlue))
                                 .fontWeight(ui::FontWeight::medium)
                                 .padding(ui::EdgeInsets{9, 16, 9, 16})
                                 .maxWidth()
                                 .background(ui::Color::system(ui::SystemColor::systemBlue).opacity(0.05)),
                             [isPresented] { isPresented.set(true); }));
    }
    return VStack({.spacing = 0}, std::move(parts))
        .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 8, .continuous = true})
        .background(RoundedRectangle(8, true).stroke(self.strokeColor, self.strokeWidth))
        .sheet(presented, [self] { return ScrollView(self.content(self.tableBodyFull)); });
  });
}

}  // namespace zorb::markdown
