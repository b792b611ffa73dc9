// MeshGradient: a fill whose colours are given at the vertices of a grid
// (`width` by `height` vertices, row by row from the top left) and blend
// smoothly between them; the vertices may move off the regular grid. It is
// drawn with cairo's mesh patterns, one patch per grid cell, over an opaque
// background colour that shows wherever the moved vertices leave a gap.
//
// `renderMeshGradient` draws one into a picture of a given size; the
// `MeshGradientView` node fills its frame with one, asking `mesh` for the
// mesh of each frame's date while `animating` (on the window's timeline)
// or once otherwise.
//
// Pure functions and nodes; nodes are built on the main loop.
//
//   MeshGradient m{.width = 3, .height = 3, .points = grid, .colors = reds, .background = red};
//   Image picture = renderMeshGradient(m, {120, 48}, 2);
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct MeshGradient {
  int width = 3;
  int height = 3;
  // Unit coordinates: (0, 0) top left, (1, 1) bottom right.
  std::vector<Point> points;
  std::vector<Color> colors;
  Color background;

  // The regular grid of `width` by `height` vertices.
  static std::vector<Point> regularGrid(int width, int height);
  // Enough vertices and colours for the grid, each at least 2 by 2.
  bool isValid() const;
};

// The mesh drawn into a picture of `size` points at `scale` pixels per
// point; an invalid mesh draws its background alone.
Image renderMeshGradient(const MeshGradient& mesh, Size size, double scale = 2);

namespace nodes {
// `date` is the timeline's seconds of the frame drawn.
Node MeshGradientView(std::function<MeshGradient(double date)> mesh, bool animating = true);
}  // namespace nodes

}  // namespace zorb::ui
