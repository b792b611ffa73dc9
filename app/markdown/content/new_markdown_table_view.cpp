#include "app/markdown/content/new_markdown_table_view.h"

#include <algorithm>

#include "app/markdown/content/content_colors.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/content/new_markdown_table_header_view.h"
#include "app/markdown/content/new_markdown_table_row_view.h"
#include "app/markdown/content/table_row_order.h"
#include "app/ui/one_edge_clip_scroll_view.h"

namespace zorb::markdown {

namespace {

const ui::Color& neutralTint() {
  static const ui::Color color = ui::Color::dynamic(content_colors::label().withAlphaComponent(0.5),
                                                    ui::Color::white().withAlphaComponent(0.6));
  return color;
}

bool sameChildren(const NestedComponents& a, const NestedComponents& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!contentEquals(a[i].content, b[i].content) || a[i].indent != b[i].indent) return false;
  }
  return true;
}

}  // namespace

// ---- Cell ----

NewMarkdownTableCellView::NewMarkdownTableCellView(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                   const ViewComponent& component, int nestingDepth)
    : markdownContentViewModel(std::move(viewModel)),
      contentView_(std::make_shared<MarkdownContentView>(markdownContentViewModel, nestingDepth)) {
  if (const auto* cell = std::get_if<component::TableCell>(&component.content)) {
    component_ = component;
    contentView_->update(cell->content.list(), false);
  }
  addSubview(contentView_);
}

void NewMarkdownTableCellView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* now = std::get_if<component::TableCell>(&component.content);
  const auto* held = std::get_if<component::TableCell>(&component_.content);
  if (!now || !held || sameChildren(now->content, held->content)) return;
  component_ = component;
  contentView_->update(now->content.list(), false);
  setNeedsLayout();  // the content's frame follows its width
}

ui::Size NewMarkdownTableCellView::sizeThatFits(ui::Size size) const {
  const ui::Size fitted = contentView_->sizeThatFits({size.width - padding.left - padding.right, 0});
  return {fitted.width + padding.left + padding.right, fitted.height + padding.top + padding.bottom};
}

void NewMarkdownTableCellView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Size fitted = contentView_->sizeThatFits({bounds().width() - padding.left - padding.right, 0});
  contentView_->setFrame({padding.left, padding.top, fitted.width, fitted.height});
}

// ---- Header ----

NewMarkdownTableHeaderView::NewMarkdownTableHeaderView(std::shared_ptr<appui::ZBButton> button,
                                                       std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                       const ViewComponent& component, int nestingDepth)
    : NewMarkdownTableCellView(std::move(viewModel), component, nestingDepth), sortButton(std::move(button)) {}

void NewMarkdownTableHeaderView::updateSortIcon(bool isActive, bool isAscending) {
  symbol_ = !isActive ? "chevron.up.chevron.down" : isAscending ? "chevron.up" : "chevron.down";
  sortButton->setImage(ui::Image::systemNamed(symbol_, 13));
  sortButton->sizeToFit();
  sortButton->setTintColor(isActive ? content_colors::label() : neutralTint());
}

ui::Size NewMarkdownTableHeaderView::sizeThatFits(ui::Size size) const {
  const ui::Size cell = NewMarkdownTableCellView::sizeThatFits(size);
  return {cell.width + sortButton->bounds().width(), cell.height};
}

void NewMarkdownTableHeaderView::layoutSubviews() {
  NewMarkdownTableCellView::layoutSubviews();
  const ui::Size b = sortButton->bounds().size;
  sortButton->setFrame({bounds().width() - b.width, bounds().height() - padding.bottom - b.height, b.width, b.height});
}

// ---- Row ----

NewMarkdownTableRowView::NewMarkdownTableRowView(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                 const ViewComponent& component, int nestingDepth)
    : markdownContentViewModel(std::move(viewModel)), nestingDepth_(nestingDepth) {
  if (const auto* row = std::get_if<component::TableRow>(&component.content)) {
    component_ = component;
    for (const ViewComponent& cell : row->cells) {
      if (std::holds_alternative<component::TableCell>(cell.content)) addCell(cell);
    }
  }
}

void NewMarkdownTableRowView::addCell(const ViewComponent& cell) {
  auto view = std::make_shared<NewMarkdownTableCellView>(markdownContentViewModel, cell, nestingDepth_);
  addSubview(view);
  cellViews_.push_back(std::move(view));
}

void NewMarkdownTableRowView::update(const ViewComponent& component, bool animated) {
  const auto* row = std::get_if<component::TableRow>(&component.content);
  if (!row) return;
  std::size_t i = 0;
  for (const ViewComponent& cell : row->cells) {
    if (!std::holds_alternative<component::TableCell>(cell.content)) continue;
    if (i < cellViews_.size()) {
      cellViews_[i]->update(cell, animated);
    } else {
      addCell(cell);
    }
    ++i;
  }
  component_ = component;
}

void NewMarkdownTableRowView::layoutSubviews() {
  View::layoutSubviews();
  double x = 0;
  for (std::size_t i = 0; i < cellViews_.size(); ++i) {
    const double w = i < colWidths.size() ? colWidths[i] : NewMarkdownTableView::kMinColumnWidth;
    const ui::Size fitted = cellViews_[i]->sizeThatFits({w, bounds().height()});
    cellViews_[i]->setFrame({x, 0, fitted.width, fitted.height});
    x += w + NewMarkdownTableView::kColumnGap;
  }
}

// ---- Table ----

NewMarkdownTableView::NewMarkdownTableView(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                           const ViewComponent& component, int nestingDepth)
    : markdownContentViewModel(std::move(viewModel)),
      firstHeaderBackgroundView_(ui::View::make()),
      scrollView_(std::make_shared<appui::OneEdgeClipScrollView>()),
      nestingDepth_(nestingDepth) {
  firstHeaderBackgroundView_->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
  scrollView_->clipEdge = appui::OneEdgeClipScrollView::Edge::right;
  // The table scrolls sideways only: no inset of its own and none for the
  // safe area, which it reaches when the transcript carries it under the
  // top bar.
  scrollView_->setContentInset({});
  scrollView_->verticalScrollIndicatorInsets = {};
  scrollView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  scrollView_->alwaysBounceVertical = false;
  scrollView_->alwaysBounceHorizontal = true;
  addSubview(scrollView_);
  scrollView_->setClipsToBounds(false);
  const auto* table = std::get_if<component::Table>(&component.content);
  if (!table) return;
  component_ = component;
  for (const ViewComponent& header : table->headers) {
    if (std::holds_alternative<component::TableCell>(header.content)) addHeader(header);
  }
  cols_ = static_cast<int>(headerViews_.size());
  addDivider(true);
  std::vector<const ViewComponent*> rows;
  for (const ViewComponent& row : table->rows) {
    if (std::holds_alternative<component::TableRow>(row.content)) rows.push_back(&row);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto view = std::make_shared<NewMarkdownTableRowView>(markdownContentViewModel, *rows[i], nestingDepth_);
    scrollView_->addSubview(view);
    rowViews_.push_back(std::move(view));
    if (i + 1 < rows.size()) addDivider(false);
  }
}

void NewMarkdownTableView::addHeader(const ViewComponent& cell) {
  auto button = std::make_shared<appui::ZBButton>();
  auto header = std::make_shared<NewMarkdownTableHeaderView>(button, markdownContentViewModel, cell, nestingDepth_);
  header->updateSortIcon(false, true);
  header->addSubview(button);
  ui::Button* raw = button.get();
  button->addAction(ui::ControlEvent::touchUpInside, [this, raw](ui::Control&) { didTapSortButton(*raw); });
  scrollView_->addSubview(header);
  headerViews_.push_back(header);
  if (headerViews_.size() == 1) {
    scrollView_->insertSubviewBelow(firstHeaderBackgroundView_, header.get());
    firstHeaderBackgroundView_->layer().zPosition = 1;
    header->layer().zPosition = 2;
  }
}

void NewMarkdownTableView::addDivider(bool header) {
  auto divider = ui::View::make({0, 0, 0, 1});
  divider->setBackgroundColor(content_colors::label().withAlphaComponent(header ? 0.5 : 0.15));
  divider->layer().zPosition = 10;
  scrollView_->addSubview(divider);
  rowDividers_.push_back(std::move(divider));
}

void NewMarkdownTableView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* now = std::get_if<component::Table>(&component.content);
  const auto* held = std::get_if<component::Table>(&component_.content);
  if (!now || !held) return;
  if (sameChildren(now->headers, held->headers) && sameChildren(now->rows, held->rows)) return;
  component_ = component;
  std::size_t h = 0;
  for (const ViewComponent& header : now->headers) {
    if (!std::holds_alternative<component::TableCell>(header.content)) continue;
    if (h < headerViews_.size()) {
      headerViews_[h]->update(header, false);
    } else {
      addHeader(header);
    }
    ++h;
  }
  if (rowDividers_.empty()) addDivider(true);
  std::size_t r = 0;
  for (const ViewComponent& row : now->rows) {
    if (!std::holds_alternative<component::TableRow>(row.content)) continue;
    if (r < rowViews_.size()) {
      rowViews_[r]->update(row, false);
    } else {
      auto view = std::make_shared<NewMarkdownTableRowView>(markdownContentViewModel, row, nestingDepth_);
      scrollView_->addSubview(view);
      rowViews_.push_back(std::move(view));
      addDivider(false);
    }
    ++r;
  }
  // Grown cells may widen their columns while the table keeps its size.
  setNeedsLayout();
}

void NewMarkdownTableView::didTapSortButton(const ui::Button& button) {
  auto it = std::find_if(headerViews_.begin(), headerViews_.end(),
                         [&](const auto& header) { return header->sortButton.get() == &button; });
  if (it == headerViews_.end()) return;
  const int c = static_cast<int>(it - headerViews_.begin());
  if (!sortedBy_ || sortedBy_->first != c) {
    for (std::size_t i = 0; i < headerViews_.size(); ++i) headerViews_[i]->updateSortIcon(false, true);
    headerViews_[c]->updateSortIcon(true, true);
    sortedBy_ = std::make_pair(c, true);
  } else if (sortedBy_->second) {
    headerViews_[c]->updateSortIcon(true, false);
    sortedBy_ = std::make_pair(c, false);
  } else {
    headerViews_[c]->updateSortIcon(false, true);
    sortedBy_.reset();
  }
  layoutSubviews();
}

std::vector<std::shared_ptr<NewMarkdownTableRowView>> NewMarkdownTableView::orderedRows() const {
  if (!sortedBy_) return rowViews_;
  const auto column = static_cast<std::size_t>(sortedBy_->first);
  std::vector<std::string> keys;
  keys.reserve(rowViews_.size());
  for (const auto& row : rowViews_) {
    std::string key;
    if (column < row->cellViews().size()) key = row->cellViews()[column]->component().plainText().value_or("");
    keys.push_back(std::move(key));
  }
  std::vector<std::shared_ptr<NewMarkdownTableRowView>> ordered;
  ordered.reserve(rowViews_.size());
  for (std::size_t i : TableRowOrder::sorted(keys, sortedBy_->second)) ordered.push_back(rowViews_[i]);
  return ordered;
}

NewMarkdownTableView::Measure NewMarkdownTableView::measure(
    const std::vector<std::shared_ptr<NewMarkdownTableRowView>>& rows) const {
  Measure m;
  m.columnWidths.assign(headerViews_.size(), kMinColumnWidth);
  for (const auto& row : rows) {
    double height = 0;
    for (int k = 0; k < cols_ && static_cast<std::size_t>(k) < row->cellViews().size(); ++k) {
      const ui::Size fitted = row->cellViews()[k]->sizeThatFits({k == 0 ? kFirstColumnBound : kColumnBound, 0});
      if (static_cast<std::size_t>(k) < m.columnWidths.size()) {
        m.columnWidths[k] = std::max(m.columnWidths[k], fitted.width);
      }
      height = std::max(height, fitted.height);
    }
    m.rowHeights.push_back(height);
  }
  return m;
}

ui::Size NewMarkdownTableView::sizeThatFits(ui::Size size) const {
  const Measure m = measure(rowViews_);
  double headerHeight = 0;
  for (std::size_t i = 0; i < headerViews_.size(); ++i) {
    headerHeight = std::max(headerHeight, headerViews_[i]->sizeThatFits({m.columnWidths[i], 0}).height);
  }
  double height = headerHeight;
  for (double h : m.rowHeights) height += h + 1;
  return {size.width, height};
}

void NewMarkdownTableView::layoutSubviews() {
  View::layoutSubviews();
  const std::vector<std::shared_ptr<NewMarkdownTableRowView>> rows = orderedRows();
  const Measure m = measure(rows);
  double headerHeight = 0;
  for (std::size_t i = 0; i < headerViews_.size(); ++i) {
    const ui::Size fitted = headerViews_[i]->sizeThatFits({m.columnWidths[i], 0});
    headerViews_[i]->setBounds({0, 0, fitted.width, fitted.height});
    headerHeight = std::max(headerHeight, fitted.height);
  }
  if (!headerViews_.empty()) firstHeaderBackgroundView_->setFrame({0, 0, m.columnWidths[0], headerHeight});
  double x = 0;
  for (std::size_t i = 0; i < headerViews_.size(); ++i) {
    const ui::Size s = headerViews_[i]->bounds().size;
    headerViews_[i]->setFrame({x, headerHeight - s.height, s.width, s.height});
    x += m.columnWidths[i] + kColumnGap;
  }
  const double contentWidth = x;
  double y = headerHeight;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double dividerHeight = 0;
    if (i < rowDividers_.size()) {
      ui::View& divider = *rowDividers_[i];
      dividerHeight = divider.bounds().height();
      divider.setFrame({0, y - dividerHeight / 2, contentWidth, dividerHeight});
    }
    rows[i]->colWidths = m.columnWidths;
    rows[i]->setFrame({0, y + dividerHeight, contentWidth, m.rowHeights[i]});
    rows[i]->setNeedsLayout();
    y += dividerHeight + m.rowHeights[i];
  }
  scrollView_->setFrame({0, 0, bounds().width(), bounds().height()});
  scrollView_->setContentSize({contentWidth, bounds().height()});
}

}  // namespace zorb::markdown
