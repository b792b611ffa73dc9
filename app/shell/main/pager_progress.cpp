/*
 * Turns the pager's position into two numbers and the sidebar's one into container offsets. A
 * position is a pull past the first page, a pull past the last one, or a place between two pages,
 * and at most one of the two numbers is set while the other stays 0. Nothing is clamped, so a pull
 * beyond the ends gives a value past the resting one.
 */
#include "app/shell/main/pager_progress.h"

#include <algorithm>
#include <variant>

namespace zorb::shell {

using appui::HorizontalPagerDetentID;
using appui::HorizontalPagerIntermediateDetentID;

double firstPageWidth(const appui::HorizontalPagerResolvedDetents& resolved) {
  return resolved.resolvedDetents.empty() ? 0 : resolved.resolvedDetents.front().resolvedWidth;
}

PagerProgress pagerProgress(const appui::HorizontalPagerResolvedDetents& resolved,
                            const HorizontalPagerIntermediateDetentID& position) {
  const auto& pages = resolved.resolvedDetents;
  const double w0 = firstPageWidth(resolved);
  const double wN = pages.empty() ? 0 : pages.back().resolvedWidth;
  const auto n = static_cast<double>(pages.size());
  // A division by an absent page's zero width moves nothing.
  auto part = [](double d, double w) { return w > 0 ? d / w : 0.0; };
  if (const auto* left = std::get_if<HorizontalPagerIntermediateDetentID::TooFarLeft>(&position.value)) {
    const bool hasSidebar = std::any_of(pages.begin(), pages.end(), [](const auto& page) {
      return page.detent.id == HorizontalPagerDetentID::leftSidebar;
    });
    return {part(left->amount, w0) + (hasSidebar ? 1 : 0), 0};
  }
  if (const auto* right = std::get_if<HorizontalPagerIntermediateDetentID::TooFarRight>(&position.value)) {
    // With four pages the base is 4 - 2 = 2, the companions' resting value, so a pull of a quarter
    // of the last page's width gives 2.25.
    return {0, std::max(n - 2, 1.0) + part(right->amount, wN)};
  }
  const auto& between = std::get<HorizontalPagerIntermediateDetentID::IntermediateDetentID>(position.value);
  switch (between.from) {
    // The percent runs away from `from`: at 0.25 the sidebar is still 0.75 open.
    case HorizontalPagerDetentID::leftSidebar: return {1 - between.percent, 0};
    case HorizontalPagerDetentID::mainChat: return {0, between.percent};
    case HorizontalPagerDetentID::lumora: return {0, between.percent + 1};
    case HorizontalPagerDetentID::companions: return {0, between.percent + 2};
  }
  return {};
}

double restingRightProgress(HorizontalPagerDetentID page) {
  switch (page) {
    case HorizontalPagerDetentID::leftSidebar:
    case HorizontalPagerDetentID::mainChat: return 0;
    case HorizontalPagerDetentID::lumora: return 1;
    case HorizontalPagerDetentID::companions: return 2;
  }
  return 0;
}

// Linear in `p` without an upper limit: w0 = 300 and p = 1.2 put the sidebar at 60 and the content
// at 270 with alpha 0.7.
ContainerLook containerLook(double p, double w0) {
  return {w0 * p - w0, 0.75 * w0 * p, 1 - 0.25 * p};
}

}  // namespace zorb::shell
