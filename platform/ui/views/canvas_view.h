// CanvasView: a view whose content is drawn by a closure into the graphics
// context the renderer draws with, at the view's size. The declarative
// Canvas node (platform/ui/canvas) makes these.
//
// Lives on the main loop.
//
//   auto v = std::make_shared<CanvasView>();
//   v->draw = [](GraphicsContext& g, Size s) { g.fillRect({0, 0, s.width, s.height}, Color::white()); };
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class CanvasView : public View {
 public:
  CanvasView() { setUserInteractionEnabled(true); }
  std::string className() const override { return "Canvas"; }
  // Draws settings it is not told of changing: sketched anew each frame.
  bool reportsDrawingChanges() const override { return false; }

  std::function<void(GraphicsContext&, Size)> draw;
  // The frame date the content was last advanced to (kept by the owner of
  // `draw`, so that drawing a frame twice advances it once).
  std::optional<double> lastUpdateDate;
};

}  // namespace zorb::ui
