/*
 * Turns a grid of coloured vertices into a picture by building one cairo mesh pattern and painting
 * it over a filled background. The node side hosts a CanvasView whose draw closure asks for the
 * mesh at a date, renders it at the view's current size and draws the result. When animating, a
 * TimelineView supplies that date; otherwise it stays 0.
 */
#include "platform/ui/canvas/mesh_gradient.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/views/canvas_view.h"

namespace zorb::ui {

// Vertices are evenly spaced, so a width of 3 gives x values 0, 0.5 and 1. A single column or row
// sits at 0, which avoids dividing by zero.
std::vector<Point> MeshGradient::regularGrid(int width, int height) {
  std::vector<Point> out;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      out.push_back({width > 1 ? static_cast<double>(c) / (width - 1) : 0,
                     height > 1 ? static_cast<double>(r) / (height - 1) : 0});
    }
  }
  return out;
}

bool MeshGradient::isValid() const {
  if (width < 2 || height < 2) return false;
  const auto n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Surplus entries are accepted and ignored; too few would make the renderer index past the end
  // of a vector.
  return points.size() >= n && colors.size() >= n;
}

namespace {

// Conversion comes first because the pattern receives bare numbers with no colour space attached.
// For a colour with several appearances, `toSRGB` uses the components stored inline.
void setCornerColor(cairo_pattern_t* pattern, unsigned corner, const Color& color) {
  Color c = color.toSRGB();
  cairo_mesh_pattern_set_corner_color_rgba(pattern, corner, c.red(), c.green(), c.blue(), c.alpha());
}

}  // namespace

Image renderMeshGradient(const MeshGradient& mesh, Size size, double scale) {
  // Rounding up keeps a fractional edge inside the bitmap: a width of 10.2 gets 11 points. The
  // floor of 1 keeps an empty size from asking for an empty bitmap.
  const int w = std::max(1, static_cast<int>(std::ceil(size.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(size.height)));
  CairoContext context(w, h, scale);
  const Rect bounds{0, 0, size.width, size.height};
  context.fill(Path::rect(bounds), mesh.background);
  if (!mesh.isValid()) return context.image();
  cairo_t* cr = context.native();
  cairo_pattern_t* pattern = cairo_pattern_create_mesh();
  // Row-major lookup, scaled from unit coordinates to points: in a grid 3 wide, row 1 column 2 is
  // entry 5.
  auto at = [&](int r, int c) {
    const Point& p = mesh.points[static_cast<std::size_t>(r * mesh.width + c)];
    return Point{p.x * size.width, p.y * size.height};
  };
  auto color = [&](int r, int c) { return mesh.colors[static_cast<std::size_t>(r * mesh.width + c)]; };
  // One patch per cell, corners in the order top left, top right, bottom
  // right, bottom left; cairo blends the corner colours across each patch
  // and the shared edges keep neighbouring patches continuous.
  for (int r = 0; r + 1 < mesh.height; ++r) {
    for (int c = 0; c + 1 < mesh.width; ++c) {
      const Point p0 = at(r, c), p1 = at(r, c + 1), p2 = at(r + 1, c + 1), p3 = at(r + 1, c);
      // Cairo numbers corners in path order starting at the move_to point, so the colour indices
      // below must follow the same order as p0 to p3.
      cairo_mesh_pattern_begin_patch(pattern);
      cairo_mesh_pattern_move_to(pattern, p0.x, p0.y);
      cairo_mesh_pattern_line_to(pattern, p1.x, p1.y);
      cairo_mesh_pattern_line_to(pattern, p2.x, p2.y);
      cairo_mesh_pattern_line_to(pattern, p3.x, p3.y);
      cairo_mesh_pattern_line_to(pattern, p0.x, p0.y);
      setCornerColor(pattern, 0, color(r, c));
      setCornerColor(pattern, 1, color(r, c + 1));
      setCornerColor(pattern, 2, color(r + 1, c + 1));
      setCornerColor(pattern, 3, color(r + 1, c));
      cairo_mesh_pattern_end_patch(pattern);
    }
  }
  // Vertices may lie outside the unit square, so painting is clipped to the requested size; the
  // save and restore keep the clip and source from outliving this step.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_restore(cr);
  // The context held its own reference while the pattern was its source; this gives up the one
  // from creation.
  cairo_pattern_destroy(pattern);
  return context.image();
}

namespace nodes {

namespace {

Node meshAt(double date, std::function<MeshGradient(double)> mesh) {
  return Hosted([] { return std::static_pointer_cast<View>(std::make_shared<CanvasView>()); },
                [date, mesh = std::move(mesh)](View& view) {
                  auto& canvas = static_cast<CanvasView&>(view);
                  canvas.draw = [date, mesh](GraphicsContext& g, Size size) {
                    if (size.width <= 0 || size.height <= 0 || !mesh) return;
                    // The mesh is requested at draw time, so every redraw calls `mesh` again, even
                    // with a fixed date.
                    Image picture = renderMeshGradient(mesh(date), size);
                    g.drawImage(picture, Rect{0, 0, size.width, size.height}, Color::clear());
                  };
                },
                [](const ProposedSize& proposal, View&) -> std::optional<Size> {
                  auto length = [](std::optional<double> l) { return l && *l < 1e6 ? *l : 10.0; };
                  return Size{length(proposal.width), length(proposal.height)};
                });
}

}  // namespace

Node MeshGradientView(std::function<MeshGradient(double date)> mesh, bool animating) {
  if (!animating) return meshAt(0, std::move(mesh));
  return TimelineView([mesh = std::move(mesh)](double now) { return meshAt(now, mesh); });
}

}  // namespace nodes

}  // namespace zorb::ui
