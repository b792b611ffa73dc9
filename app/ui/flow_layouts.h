// Custom containers for the declarative layer that arrange a run of
// children:
//  - OverflowLayout: rows filled from the leading edge, wrapping when the
//    next child does not fit (a child wider than the space sits alone and
//    overflows);
//  - MosaicLayout: fixed-width columns dealt round-robin, each child scaled
//    to the column width at its ideal aspect ratio;
//  - VerticalWaterfallLayout: equal columns sharing the proposed width, each
//    child going to the shortest column; the arrangement is cached between
//    the size query and the placement pass.
// The geometry is exposed as pure functions so it can be checked alone.
//
// Values holding only their parameters; used on the main loop by the host.
//
//   LayoutNode(std::make_shared<OverflowLayout>(8), chips);
//   LayoutNode(std::make_shared<VerticalWaterfallLayout>(3, 6, 6), tiles);
#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

struct OverflowRows {
  std::vector<ui::Point> offsets;
  ui::Size size;
};

class OverflowLayout final : public ui::CustomLayout {
 public:
  explicit OverflowLayout(double spacing) : spacing_(spacing) {}
  double spacing() const { return spacing_; }

  static OverflowRows rows(const std::vector<ui::Size>& sizes, double availableWidth, double spacing);

  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  double spacing_;
};

class MosaicLayout final : public ui::CustomLayout {
 public:
  MosaicLayout(int numberOfColumns, double columnWidth, double spacing)
      : numberOfColumns_(numberOfColumns), columnWidth_(columnWidth), spacing_(spacing) {}

  // Frames of children of these ideal sizes; a column count below 1 counts
  // as 1, and a child of ideal width 0 gets height 0.
  static std::vector<ui::Rect> frames(const std::vector<ui::Size>& idealSizes, int numberOfColumns,
                                      double columnWidth, double spacing);
  static ui::Size size(const std::vector<ui::Rect>& frames, int numberOfColumns, double columnWidth,
                       double spacing);

  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  int numberOfColumns_;
  double columnWidth_;
  double spacing_;
};

class VerticalWaterfallLayout final : public ui::CustomLayout {
 public:
  struct CacheItem {
    ui::Point position;
    ui::Size size;
  };
  struct LayoutCache {
    double targetContainerWidth = 0;
    int columnCount = 0;
    std::map<std::size_t, CacheItem> items;
    ui::Size size;
  };
  // Width used when the proposal leaves it open.
  static constexpr double kUnspecifiedWidth = 10;

  VerticalWaterfallLayout(int columns, double spacingX, double spacingY)
      : columns_(columns), spacingX_(spacingX), spacingY_(spacingY) {}

  // `measure(i, columnWidth)` answers child i's size for that width.
  static LayoutCache arrange(std::size_t childCount, const std::function<ui::Size(std::size_t, double)>& measure,
                             int columns, double containerWidth, double spacingX, double spacingY);

  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  int columns_;
  double spacingX_;
  double spacingY_;
};

}  // namespace zorb::appui
