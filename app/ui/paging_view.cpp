/*
 * Lays the pages out in one long row and shows a page by shifting the row sideways behind a
 * clipped, page-wide frame. The shift combines the selected page with the distance of the drag in
 * progress. When the drag ends, pageAfterSwipe picks the page, and the selection is written only
 * if it changes.
 */
#include "app/ui/paging_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

// With a width of 300 the distance limit is 100: a translation of -120 on page 1 of 3 gives page
// 2, and one of -80 stays unless the velocity is below -300. The second test overrides the first,
// so when distance and velocity point opposite ways the result is the previous page. An empty
// pager gives 0.
int pageAfterSwipe(int current, int count, double translation, double velocity, double width) {
  int next = current;
  if (translation < -width / 3 || velocity < -300) next = current + 1;
  if (translation > width / 3 || velocity > 300) next = current - 1;
  return std::clamp(next, 0, std::max(0, count - 1));
}

ui::Node PagingView(ui::Binding<int> selection, std::vector<ui::Node> pages) {
  return Component([selection, pages = std::move(pages)](ui::BuildContext& ctx) {
    // Sideways distance of the current drag; 0 at rest.
    auto drag = ctx.state<double>(0);
    const int count = static_cast<int>(pages.size());
    return GeometryReader([selection, pages, drag, count](const ui::GeometryProxy& proxy) {
             const double width = proxy.size.width;
             std::vector<ui::Node> row;
             for (int i = 0; i < count; ++i) {
               row.push_back(pages[static_cast<std::size_t>(i)]
                                 .frame(width, proxy.size.height)
                                 .id("page" + std::to_string(i)));
             }
             // An out-of-range selection is clamped for display only; the binding keeps its value
             // until a swipe ends. With no pages this is 0.
             const int shown = std::clamp(selection.get(), 0, std::max(0, count - 1));
             return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(row))
                 .frame(width * count, proxy.size.height, ui::Alignment::leading())
                 .offset(-shown * width + drag.get(), 0)
                 .frame(width, proxy.size.height, ui::Alignment::leading())
                 .simultaneousGesture(ui::Gesture::drag(
                     10, [drag](const ui::DragValue& d) { drag.set(d.translation.x); },
                     [selection, drag, count, width, shown](const ui::DragValue& d) {
                       ui::withAnimation(ui::Animation::spring(0.35, 1), [&] {
                         // Clearing the drag and changing the selection in one animation lets the
                         // row glide from where the finger left it to its final page.
                         drag.set(0);
                         int next = pageAfterSwipe(shown, count, d.translation.x, d.velocity.x, width);
                         // Compared with the binding rather than with the clamped page, so an
                         // out-of-range selection is corrected here even when the swipe turns no
                         // page.
                         if (next != selection.get()) selection.set(next);
                       });
                     }));
           })
        .clipped();
  });
}

}  // namespace zorb::appui
