/*
 * Turns typesetter markup into a tree of scaled nodes and draws that tree. `SVG::parse` checks the
 * root's size and view box, collects the outlines under `defs` in a table by id, then has
 * `buildNode` walk the elements and copy an outline into each `use` that names one. Both scales
 * are applied while parsing, so drawing just nests the node transforms and maps the view box onto
 * the target. A bad root or a document without outlines fails the parse, while an unreadable
 * detail deeper down is skipped or gets a default.
 */
#include "app/markdown/svg_document.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/ui/drawing/svg_path.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/drawing/cairo_context.h"

namespace zorb::markdown {

namespace {

using ui::AffineTransform;
using ui::Path;

const char* errorName(SVGProcessorError error) {
  switch (error) {
    case SVGProcessorError::missingSize: return "missingSize";
    case SVGProcessorError::invalidSize: return "invalidSize";
    case SVGProcessorError::missingViewBox: return "missingViewBox";
    case SVGProcessorError::invalidViewBox: return "invalidViewBox";
    case SVGProcessorError::invalidTransform: return "invalidTransform";
    case SVGProcessorError::missingPaths: return "missingPaths";
  }
  return "unknown";
}

// A whole text read as a decimal number: sign, digits, point, exponent; no
// surrounding spaces.
std::optional<double> parseNumber(std::string_view text) {
  // `std::from_chars` takes no plus sign, so one is dropped first: "+5" gives 5, while "++5" is
  // refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Reading must reach the end: "5px" stops at the "p" and gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> numberAttribute(const pugi::xml_node& element, const char* name) {
  pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return std::nullopt;
  return parseNumber(attribute.value());
}

// Keeps empty pieces and returns at least one: "a  b" split at a space gives "a", "" and "b". The
// pieces are views, so `text` must outlive them.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::string_view trimHorizontal(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Width or height: a number followed by the unit "in" or "ex".
Result<double> parseLength(std::string_view text) {
  if (text.size() < 2) return makeError(SVGProcessorError::invalidSize);
  // The unit is checked and then dropped: "2.5ex" gives 2.5, while "ex" alone leaves an empty
  // number and fails.
  std::string_view unit = text.substr(text.size() - 2);
  if (unit != "in" && unit != "ex") return makeError(SVGProcessorError::invalidSize);
  auto value = parseNumber(text.substr(0, text.size() - 2));
  if (!value) return makeError(SVGProcessorError::invalidSize);
  return *value;
}

Path outline(std::string_view data, double viewBoxScale) {
  Path path;
  // Sets a current point before any command runs, so data that opens with a line starts at the
  // origin.
  path.moveTo({0, 0});
  for (const ui::SVGCommand& command : ui::SVGPath(data).commands()) {
    switch (command.type) {
      case ui::SVGCommand::Kind::move: path.moveTo(command.point); break;
      case ui::SVGCommand::Kind::line: path.addLineTo(command.point); break;
      case ui::SVGCommand::Kind::cubeCurve: path.addCurveTo(command.point, command.control1, command.control2); break;
      case ui::SVGCommand::Kind::quadCurve: path.addQuadCurveTo(command.point, command.control1); break;
      case ui::SVGCommand::Kind::close: path.closeSubpath(); break;
    }
  }
  // Scaled once here, so the copies taken by `use` elements are already in the coordinates of the
  // scaled view box.
  return path.applying(AffineTransform::scale(viewBoxScale, viewBoxScale));
}

using OutlineTable = std::map<std::string, Path, std::less<>>;

// Builds the node and, by recursion, its subtree. Fill and stroke width come from the element's
// own attributes; a group's values stay on the group's node and are not handed to its children.
SVGNode buildNode(const pugi::xml_node& element, const OutlineTable& outlines, double viewBoxScale) {
  SVGNode node;
  node.elementName = element.name();
  if (pugi::xml_attribute fill = element.attribute("fill")) node.fill = fill.value();
  if (auto width = numberAttribute(element, "stroke-width")) node.strokeWidth = *width * viewBoxScale;
  if (pugi::xml_attribute transform = element.attribute("transform")) {
    // A list that fails to parse becomes the identity, so one bad transform does not fail the
    // whole document.
    node.transform = parseTransformList(transform.value(), viewBoxScale).value_or(AffineTransform::identity());
  }
  if (node.elementName == "use") {
    std::string reference = element.attribute("xlink:href").value();
    // The table is keyed by bare id, so "#g1" is looked up as "g1". An unknown id leaves the node
    // without a path and it draws nothing.
    std::erase(reference, '#');
    if (auto found = outlines.find(reference); found != outlines.end()) node.path = found->second;
  } else if (node.elementName == "rect") {
    auto x = numberAttribute(element, "x"), y = numberAttribute(element, "y");
    auto width = numberAttribute(element, "width"), height = numberAttribute(element, "height");
    // All four numbers are needed; if one is absent or unreadable, the node has no path.
    if (x && y && width && height) {
      node.path = Path::rect({*x * viewBoxScale, *y * viewBoxScale, *width * viewBoxScale, *height * viewBoxScale});
    }
  } else {
    // `defs` and its `path` elements come through here too. They get nodes but no path, so an
    // outline is drawn only where a `use` refers to it.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) node.children.push_back(buildNode(child, outlines, viewBoxScale));
    }
  }
  if (node.path) node.bounds = node.path->pathBoundingBox();
  return node;
}

double verticalAlignOf(std::string_view style) {
  // The closing semicolon is part of the match: "vertical-align: -0.5ex;" gives -0.5, and the same
  // text without it gives 0. The unit is matched but not returned.
  static const auto pattern = foundation::RegularExpression::compile("vertical-align: *([+-]?([0-9]*[.])?[0-9]+)[a-z]{0,2};");
  if (!pattern) return 0;
  std::u16string text = foundation::utf8ToUtf16(style);
  auto match = pattern->firstMatch(std::u16string_view(text));
  if (!match) return 0;
  auto group = match->range(1);
  if (!group.found()) return 0;
  return parseNumber(foundation::utf16ToUtf8(std::u16string_view(text).substr(group.location, group.length))).value_or(0);
}

}  // namespace

Error makeError(SVGProcessorError error) {
  return Error(std::string(kSVGErrorDomain), errorName(error), static_cast<int>(error));
}

std::optional<SVGProcessorError> svgProcessorError(const Error& error) {
  // 1 and 6 are the first and last codes of the enum. A new case needs a higher bound here and a
  // name in `errorName`, or it would not be recognised when read back.
  if (error.domain() != kSVGErrorDomain || error.code() < 1 || error.code() > 6) return std::nullopt;
  return static_cast<SVGProcessorError>(error.code());
}

// Splitting at ") " takes the bracket off each entry but the last, where it is erased later. With
// a view-box scale of 0.08, "translate(10,20) scale(2)" becomes a move by (0.8, 1.6) and a
// doubling; the point (1, 1) is doubled to (2, 2) first and then moved to (2.8, 3.6).
Result<AffineTransform> parseTransformList(std::string_view text, double viewBoxScale) {
  AffineTransform result = AffineTransform::identity();
  for (std::string_view raw : split(text, ") ")) {
    std::string_view piece = trimHorizontal(raw);
    if (piece.empty()) continue;
    std::vector<std::string_view> parts = split(piece, "(");
    // Besides a missing bracket, this catches entries written without a space between them:
    // "scale(2)rotate(9)" holds two "(" and splits into three parts.
    if (parts.size() != 2) return makeError(SVGProcessorError::invalidTransform);
    std::string_view name = parts[0];
    std::string arguments(parts[1]);
    std::erase(arguments, ')');
    std::vector<double> a;
    for (std::string_view group : split(arguments, ",")) {
      for (std::string_view token : split(group, " ")) {
        if (token.empty()) continue;
        if (auto number = parseNumber(token)) a.push_back(*number);
      }
    }
    const std::size_t n = a.size();
    const double degrees = std::numbers::pi / 180.0;
    // Stays empty for an unknown name or too few numbers; such an entry is skipped without an
    // error and the rest of the list still counts.
    std::optional<AffineTransform> entry;
    if (name == "matrix" && n >= 6) {
      entry = AffineTransform{a[0], a[1], a[2], a[3], a[4] * viewBoxScale, a[5] * viewBoxScale};
    } else if (name == "translate" && n >= 1) {
      entry = AffineTransform::translation(a[0] * viewBoxScale, n >= 2 ? a[1] * viewBoxScale : 0);
    } else if (name == "scale" && n >= 1) {
      // Factors carry no unit, so the view-box scale is left out. A single number serves both
      // axes.
      entry = AffineTransform::scale(a[0], n >= 2 ? a[1] : a[0]);
    } else if (name == "rotate" && n >= 1) {
      AffineTransform rotation = AffineTransform::rotation(a[0] * degrees);
      if (n >= 3) {
        const double cx = a[1] * viewBoxScale, cy = a[2] * viewBoxScale;
        // Moves the centre to the origin, turns, and moves back, so the centre itself stays where
        // it was.
        rotation = AffineTransform::translation(-cx, -cy).concatenating(rotation).concatenating(
            AffineTransform::translation(cx, cy));
      }
      entry = rotation;
    } else if (name == "skewX" && n >= 1) {
      entry = AffineTransform{1, 0, std::tan(a[0] * degrees), 1, 0, 0};
    } else if (name == "skewY" && n >= 1) {
      entry = AffineTransform{1, std::tan(a[0] * degrees), 0, 1, 0, 0};
    }
    // Each later entry maps points before the ones written before it.
    if (entry) result = entry->concatenating(result);
  }
  return result;
}

// With the scales 72 and 0.08, a width of "2ex" becomes 144 and the view box "0 -750 1000 1000"
// becomes (0, -60, 80, 80). The first check that fails decides the error returned.
Result<SVG> SVG::parse(std::string_view markup, double sizeScale, double viewBoxScale) {
  pugi::xml_document document;
  // Parse errors are not reported: whatever could be read is used, and what
  // is missing raises its own error below.
  (void)document.load_buffer(markup.data(), markup.size(), pugi::parse_default, pugi::encoding_utf8);
  pugi::xml_node root = document.child("svg");
  if (!root) return makeError(SVGProcessorError::missingSize);
  pugi::xml_attribute widthText = root.attribute("width"), heightText = root.attribute("height");
  if (!widthText || !heightText) return makeError(SVGProcessorError::missingSize);
  auto width = parseLength(widthText.value());
  if (!width) return width.error();
  auto height = parseLength(heightText.value());
  if (!height) return height.error();

  pugi::xml_attribute viewBoxText = root.attribute("viewBox");
  if (!viewBoxText) return makeError(SVGProcessorError::missingViewBox);
  std::vector<double> box;
  for (std::string_view piece : split(viewBoxText.value(), " ")) {
    if (piece.empty()) continue;
    if (auto number = parseNumber(piece)) box.push_back(*number);
  }
  // Pieces that are not numbers were dropped before this count, so "0 0 x 10" leaves three and
  // fails.
  if (box.size() != 4) return makeError(SVGProcessorError::invalidViewBox);

  OutlineTable outlines;
  for (pugi::xml_node path : root.child("defs").children("path")) {
    pugi::xml_attribute id = path.attribute("id"), data = path.attribute("d");
    if (!id || !data) continue;
    // When an id occurs twice, the later outline wins.
    outlines.insert_or_assign(std::string(id.value()), outline(data.value(), viewBoxScale));
  }
  // Holds even for a document whose visible content is `rect` elements alone.
  if (outlines.empty()) return makeError(SVGProcessorError::missingPaths);

  SVG svg;
  svg.node = buildNode(root, outlines, viewBoxScale);
  if (pugi::xml_attribute style = root.attribute("style")) svg.verticalAlign = verticalAlignOf(style.value()) * sizeScale;
  svg.size = {*width * sizeScale, *height * sizeScale};
  svg.viewBox = {box[0] * viewBoxScale, box[1] * viewBoxScale, box[2] * viewBoxScale, box[3] * viewBoxScale};
  return svg;
}

void SVGNode::draw(ui::GraphicsContext& context) const {
  context.save();
  context.concatenate(transform);
  if (path) {
    // Having a stroke width decides the branch, so a stroked path is not filled as well. An absent
    // fill counts as filled; both use black whatever colour the markup names.
    if (strokeWidth) {
      ui::StrokeStyle style;
      style.lineWidth = *strokeWidth;
      context.stroke(*path, ui::Color::black(), style);
    } else if (fill != std::optional<std::string>("none")) {
      context.fill(*path, ui::Color::black(), ui::FillRule::nonZero);
    }
  }
  for (const SVGNode& child : children) child.draw(context);
  context.restore();
}

void SVG::draw(ui::GraphicsContext& context, const ui::Rect& target) const {
  if (viewBox.size.width <= 0 || viewBox.size.height <= 0) return;  // nothing can be mapped
  context.save();
  // Points pass through these three steps in reverse: the view box's origin is subtracted, the
  // axes are scaled separately, and the target's origin is added. With a view box of (0, -60, 80,
  // 80) and a target of 160 by 160 at (10, 10), the corner (80, 20) goes to (80, 80), (160, 160)
  // and then (170, 170).
  context.concatenate(AffineTransform::translation(target.origin.x, target.origin.y));
  context.concatenate(AffineTransform::scale(target.size.width / viewBox.size.width,
                                             target.size.height / viewBox.size.height));
  context.concatenate(AffineTransform::translation(-viewBox.origin.x, -viewBox.origin.y));
  node.draw(context);
  context.restore();
}

ui::Image SVG::renderImage(double scale, double displayScale) const {
  const ui::Size imageSize{size.width * scale, size.height * scale};
  // Written as a negated comparison so that a NaN size also ends here, before it is converted to
  // an integer.
  if (!(imageSize.width > 0) || !(imageSize.height > 0)) return ui::Image().withSize(imageSize);
  // The context takes whole points, so 10.2 is rounded up to 11 and the last partial point still
  // has pixels.
  ui::CairoContext context(static_cast<int>(std::ceil(imageSize.width)), static_cast<int>(std::ceil(imageSize.height)),
                           displayScale);
  draw(context, ui::Rect{{0, 0}, imageSize});
  return ui::Image::fromPixels(context.pixels(), displayScale).withSize(imageSize);
}

}  // namespace zorb::markdown
