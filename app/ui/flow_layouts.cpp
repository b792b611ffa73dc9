#include "app/ui/flow_layouts.h"

#include <algorithm>

namespace zorb::appui {
namespace {

std::vector<ui::Size> idealSizes(std::vector<ui::LayoutSubview>& subviews) {
  std::vector<ui::Size> sizes;
  sizes.reserve(subviews.size());
  for (auto& s : subviews) sizes.push_back(s.sizeThatFits(ui::ProposedSize::unspecified()));
  return sizes;
}

}  // namespace

// Overflow ------------------------------------------------------------------

OverflowRows OverflowLayout::rows(const std::vector<ui::Size>& sizes, double availableWidth, double spacing) {
  OverflowRows out;
  double cursor = 0, rowTop = 0, rowHeight = 0, widest = 0;
  for (const auto& size : sizes) {
    if (cursor + size.width > availableWidth) {
      rowTop += rowHeight + spacing;
      cursor = 0;
      rowHeight = 0;
    }
    out.offsets.push_back({cursor, rowTop});
    widest = std::max(widest, cursor + size.width);
    cursor += size.width + spacing;
    rowHeight = std::max(rowHeight, size.height);
  }
  out.size = sizes.empty() ? ui::Size{0, 0} : ui::Size{widest, rowTop + rowHeight};
  return out;
}

ui::Size OverflowLayout::sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                                      std::any&) {
  return rows(idealSizes(subviews), proposal.width.value_or(10), spacing_).size;
}

void OverflowLayout::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&,
                                   std::vector<ui::LayoutSubview>& subviews, std::any&) {
  const auto layout = rows(idealSizes(subviews), bounds.size.width, spacing_);
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    subviews[i].place({bounds.minX() + layout.offsets[i].x, bounds.minY() + layout.offsets[i].y},
                      ui::UnitPoint::topLeading(), ui::ProposedSize::unspecified());
  }
}

// Mosaic --------------------------------------------------------------------

std::vector<ui::Rect> MosaicLayout::frames(const std::vector<ui::Size>& idealSizes, int numberOfColumns,
                                           double columnWidth, double spacing) {
  const std::size_t n = static_cast<std::size_t>(std::max(numberOfColumns, 1));
  std::vector<double> heights(n, 0);
  std::vector<ui::Rect> out;
  for (std::size_t i = 0; i < idealSizes.size(); ++i) {
    const std::size_t column = i % n;
    const auto& ideal = idealSizes[i];
    const double height = ideal.width > 0 ? ideal.height / ideal.width * columnWidth : 0;
    out.push_back({(columnWidth + spacing) * static_cast<double>(column), heights[column], columnWidth, height});
    heights[column] += height + spacing;
  }
  return out;
}

ui::Size MosaicLayout::size(const std::vector<ui::Rect>& frames, int numberOfColumns, double columnWidth,
                            double spacing) {
  if (frames.empty()) return {0, 0};
  const double g = static_cast<double>(std::min<std::size_t>(frames.size(), std::max(numberOfColumns, 1)));
  double height = 0;
  for (const auto& f : frames) height = std::max(height, f.maxY());
  return {g * columnWidth + (g - 1) * spacing, height};
}

ui::Size MosaicLayout::sizeThatFits(const ui::ProposedSize&, std::vector<ui::LayoutSubview>& subviews, std::any&) {
  return size(frames(idealSizes(subviews), numberOfColumns_, columnWidth_, spacing_), numberOfColumns_,
              columnWidth_, spacing_);
}

void MosaicLayout::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&,
                                 std::vector<ui::LayoutSubview>& subviews, std::any&) {
  const auto laid = frames(idealSizes(subviews), numberOfColumns_, columnWidth_, spacing_);
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    subviews[i].place({bounds.minX() + laid[i].origin.x, bounds.minY() + laid[i].origin.y},
                      ui::UnitPoint::topLeading(), ui::ProposedSize{columnWidth_, std::nullopt});
  }
}

// Waterfall -----------------------------------------------------------------

VerticalWaterfallLayout::LayoutCache VerticalWaterfallLayout::arrange(
    std::size_t childCount, const std::function<ui::Size(std::size_t, double)>& measure, int columns,
    double containerWidth, double spacingX, double spacingY) {
  LayoutCache out;
  out.targetContainerWidth = containerWidth;
  out.columnCount = columns;
  if (containerWidth == 0) return out;
  const int n = std::max(columns, 1);
  const double columnWidth = (containerWidth - (n - 1) * spacingX) / n;
  std::vector<double> heights(static_cast<std::size_t>(n), 0);
  bool placed = false;
  for (std::size_t i = 0; i < childCount; ++i) {
    const ui::Size size = measure(i, columnWidth);
    std::size_t column = 0;
    for (std::size_t c = 1; c < heights.size(); ++c) {
      if (heights[c] < heights[column]) column = c;
    }
    out.items[i] = {{(columnWidth + spacingX) * static_cast<double>(column), heights[column]}, size};
    heights[column] += spacingY + size.height;
    placed = true;
  }
  const double tallest = *std::max_element(heights.begin(), heights.end());
  out.size = {containerWidth, placed ? tallest - spacingY : 0};
  return out;
}

ui::Size VerticalWaterfallLayout::sizeThatFits(const ui::ProposedSize& proposal,
                                               std::vector<ui::LayoutSubview>& subviews, std::any& cache) {
  const double width = proposal.width.value_or(kUnspecifiedWidth);
  auto measure = [&](std::size_t i, double columnWidth) {
    return subviews[i].sizeThatFits(ui::ProposedSize{columnWidth, std::nullopt});
  };
  LayoutCache arranged = arrange(subviews.size(), measure, columns_, width, spacingX_, spacingY_);
  const ui::Size size = arranged.size;
  cache = std::optional<LayoutCache>(std::move(arranged));
  return size;
}

void VerticalWaterfallLayout::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                                            std::vector<ui::LayoutSubview>& subviews, std::any& cache) {
  const double width = proposal.width.value_or(kUnspecifiedWidth);
  const LayoutCache* use = nullptr;
  auto* stored = std::any_cast<std::optional<LayoutCache>>(&cache);
  if (stored && *stored && (*stored)->targetContainerWidth == width && (*stored)->columnCount == columns_) {
    use = &**stored;
  }
  LayoutCache fresh;
  if (!use) {
    auto measure = [&](std::size_t i, double columnWidth) {
      return subviews[i].sizeThatFits(ui::ProposedSize{columnWidth, std::nullopt});
    };
    fresh = arrange(subviews.size(), measure, columns_, bounds.size.width, spacingX_, spacingY_);
    use = &fresh;
  }
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    auto it = use->items.find(i);
    if (it == use->items.end()) continue;
    subviews[i].place({bounds.minX() + it->second.position.x, bounds.minY() + it->second.position.y},
                      ui::UnitPoint::topLeading(), ui::ProposedSize{it->second.size.width, it->second.size.height});
  }
}

}  // namespace zorb::appui
