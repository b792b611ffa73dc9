/*
 * Hosts a CanvasView whose `draw` closure wraps the graphics context in a CanvasContext and hands
 * it to the caller's closure. Both node builders go through `canvasAt`; the animated one does so
 * from a TimelineView closure, which supplies the date.
 */
#include "platform/ui/canvas/canvas.h"

#include <memory>
#include <optional>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/canvas_view.h"

namespace zorb::ui::nodes {

namespace {

// One canvas view; `date` is the frame to advance to before drawing (none:
// draw as it stands).
Node canvasAt(std::optional<double> date, CanvasUpdate update, CanvasDraw draw) {
  return Hosted([] { return std::static_pointer_cast<View>(std::make_shared<CanvasView>()); },
                [date, update = std::move(update), draw = std::move(draw)](View& view) {
                  auto& canvas = static_cast<CanvasView&>(view);
                  // A plain pointer suffices because the closure is stored in the view it points
                  // to; a shared_ptr here would form a cycle.
                  CanvasView* self = &canvas;
                  canvas.draw = [self, date, update, draw](GraphicsContext& g, Size size) {
                    // The last date lives on the view, not in the closure, so a rebuilt closure
                    // carrying the same date does not advance the state twice.
                    if (date && update && self->lastUpdateDate != date) {
                      self->lastUpdateDate = date;
                      update(*date, size);
                    }
                    CanvasContext context(g, size);
                    draw(context, size);
                  };
                },
                [](const ProposedSize& proposal, View&) -> std::optional<Size> {
                  // Unbounded or absent proposals get a small default.
                  auto length = [](std::optional<double> l) { return l && *l < 1e6 ? *l : 10.0; };
                  // Each axis is settled alone: 300 by nothing gives 300 by 10.
                  return Size{length(proposal.width), length(proposal.height)};
                });
}

}  // namespace

Node Canvas(CanvasDraw draw) { return canvasAt(std::nullopt, nullptr, std::move(draw)); }

Node AnimatedCanvas(bool on, CanvasUpdate update, CanvasDraw draw) {
  if (!on) return canvasAt(std::nullopt, nullptr, std::move(draw));
  return TimelineView([update = std::move(update), draw = std::move(draw)](double now) {
    return canvasAt(now, update, draw);
  });
}

}  // namespace zorb::ui::nodes
