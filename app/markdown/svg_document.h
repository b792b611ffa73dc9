// SVG: the system's reader and drawer for the small part of SVG that the TeX
// typesetter emits — one `svg` element sized in ex with a view box and a
// vertical-align style, glyph outlines as `path` elements under `defs`, and
// `g`, `use` and `rect` elements with transforms. Colours, other styles, text
// and other elements are ignored.
//
// Two scales convert the typesetter's units: the size scale applies to the
// width, height and vertical-align (ex), the view-box scale to the view box
// and every coordinate inside the document, so geometry and view box stay in
// one coordinate system. Formulas are read with 72 and 0.08.
//
// Documents and nodes are immutable values; build and draw on any thread.
//
// Example:
//   Result<SVG> svg = SVG::parse(markup, 72, 0.08);
//   ui::Image image = svg->renderImage(0.1);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/affine_transform.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::markdown {

// Errors of the reader, with the domain "svg" and the case as the code.
enum class SVGProcessorError {
  missingSize = 1,
  invalidSize,
  missingViewBox,
  invalidViewBox,
  invalidTransform,
  missingPaths,
};
inline constexpr std::string_view kSVGErrorDomain = "svg";
Error makeError(SVGProcessorError error);
// The reader's error case of an Error, if it is one.
std::optional<SVGProcessorError> svgProcessorError(const Error& error);

struct SVGNode {
  ui::AffineTransform transform;       // identity when absent or unreadable
  std::vector<SVGNode> children;       // empty for `use` and `rect`
  std::optional<ui::Path> path;        // outline of a `use` or `rect`
  std::optional<ui::Rect> bounds;      // of `path`, control points excluded
  std::string elementName;
  std::optional<std::string> fill;     // only "none" has a meaning
  std::optional<double> strokeWidth;   // times the view-box scale

  bool operator==(const SVGNode&) const = default;

  // Draws the node and its children: fills its path (non-zero rule) unless
  // `fill` is "none", or strokes it when it has a stroke width.
  void draw(ui::GraphicsContext& context) const;
};

struct SVG {
  ui::Size size;           // width and height (ex) times the size scale
  ui::Rect viewBox;        // the view box times the view-box scale
  SVGNode node;            // built from the root `svg` element
  double verticalAlign = 0;

  bool operator==(const SVG&) const = default;

  static Result<SVG> parse(std::string_view markup, double sizeScale, double viewBoxScale);

  // The document drawn into a transparent bitmap of `size` × scale points
  // (pixels at `displayScale` per point), the view box filling it exactly.
  ui::Image renderImage(double scale, double displayScale = 2) const;
  // Draws the document with the view box mapped onto `target`.
  void draw(ui::GraphicsContext& context, const ui::Rect& target) const;
};

// A transform attribute read as a transform list; coordinates (translations,
// rotation centres, matrix translations) are multiplied by `viewBoxScale`.
// Fails with `invalidTransform` when an entry has no single argument list.
Result<ui::AffineTransform> parseTransformList(std::string_view text, double viewBoxScale);

}  // namespace zorb::markdown
