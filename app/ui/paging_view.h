// PagingView: pages side by side, one filling the view at a time, with the
// shown page bound both ways to `selection` (a swipe moves it, a new value
// moves the pages), as the platform's paging tab view without page dots.
// A swipe over a third of the width, or a fast flick, turns one page.
//
// Built on the main loop.
//
//   Node pager = PagingView(model->selectedImageIndex.binding(), pages);
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

ui::Node PagingView(ui::Binding<int> selection, std::vector<ui::Node> pages);

// The page a swipe ends on: one further when it went past a third of the
// page width or was flicked faster than 300 points a second, kept in range.
int pageAfterSwipe(int current, int count, double translation, double velocity, double width);

}  // namespace zorb::appui
