// The main pager's progress: how far the sidebar is open (`sidebar`, 0 shut,
// 1 open, above 1 pulled beyond) and how far the pager has moved right of
// the chat (`right`: 0 chat, 1 Lumora, 2 companions, fractions between),
// read from the pager's position between its pages; and what that does to
// the sidebar and content containers.
//
// Plain values and pure functions; any thread.
//
//   auto progress = pagerProgress(resolved, position);        // {0.5, 0}
//   auto look = containerLook(progress.sidebar, firstWidth);  // content at alpha 0.875
#pragma once

#include "app/ui/horizontal_pager_detent.h"

namespace zorb::shell {

struct PagerProgress {
  double sidebar = 0;
  double right = 0;
  bool operator==(const PagerProgress&) const = default;
};

PagerProgress pagerProgress(const appui::HorizontalPagerResolvedDetents& resolved,
                            const appui::HorizontalPagerIntermediateDetentID& position);

// How far right of the chat the pager shows `page` at rest: 0 for the chat
// and the sidebar, 1 for Lumora, 2 for the companions.
double restingRightProgress(appui::HorizontalPagerDetentID page);

struct ContainerLook {
  double sidebarTranslationX = 0;
  double contentTranslationX = 0;
  double contentAlpha = 1;
};

// The sidebar slides in from one page-width to the left; the chat slides
// right by three quarters of the sidebar's width and dims to 75 %.
ContainerLook containerLook(double sidebarProgress, double firstPageWidth);

// The first page's resolved width (0 without pages).
double firstPageWidth(const appui::HorizontalPagerResolvedDetents& resolved);

}  // namespace zorb::shell
