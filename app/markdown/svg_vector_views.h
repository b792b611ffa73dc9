// Declarative views that draw a parsed SVG document as live vector shapes:
// each path's outline is traced from start to end when its node is shown
// (a spring of about 0.9 seconds), then its fill fades in (0.6 seconds
// later); the dynamic view can then swap the drawing for a prepared bitmap
// of the same document.
//
//  - DynamicSVGView: the entry point: the document (or, once it is there,
//    the bitmap as a template image) 8 points above and below, centred in a
//    horizontal scroll view that measures its size; a bitmap present when
//    the view appears replaces the drawing 2.5 seconds later, one arriving
//    later 0.6 seconds after it arrives (on the main queue given).
//  - SVGView: the view box scaled to the height of the document's size ×
//    `sizeScale`, its origin at the drawing's top left, showing the root
//    node view.
//  - SVGNodeView: one element: its path's outline (stroke width 0.9 unless
//    the node has one; butt caps, bevel joins, miter limit 10) over its fill
//    (clear for "none", else the primary colour), children drawn over it,
//    the whole transformed by the node's transform. Equal when their nodes
//    are equal.
//
// The oldest renderer's twins (Old...) behave the same; each level of a
// twin shows the twin of the next. Nothing in the app creates these views;
// they are there for any screen with an SVG document to show.
//
// Values built anywhere; evaluated on the main loop.
//
//   Node drawing = DynamicSVGView{svg, 0.12, std::nullopt, &mainLoop}.body();
#pragma once

#include <optional>

#include "app/markdown/svg_document.h"
#include "platform/runtime/executor.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

// The stroke of an outline whose node gives no width.
inline constexpr double kSVGDefaultStrokeWidth = 0.9;
// Seconds before a bitmap replaces the drawing: one present when the view
// appears, one that arrives later.
inline constexpr double kSVGImageExchangeOnAppear = 2.5;
inline constexpr double kSVGImageExchangeOnArrival = 0.6;

template <bool Legacy>
struct BasicSVGNodeView {
  SVGNode svgNode;

  ui::Node body() const;
  friend bool operator==(const BasicSVGNodeView& a, const BasicSVGNodeView& b) { return a.svgNode == b.svgNode; }
};

template <bool Legacy>
struct BasicSVGView {
  SVG svg;
  double sizeScale = 1;

  ui::Node body() const;
};

template <bool Legacy>
struct BasicDynamicSVGView {
  SVG svg;
  double sizeScale = 1;
  std::optional<ui::Image> image;
  runtime::Executor* mainQueue = nullptr;  // the delayed exchanges; none: the drawing stays

  ui::Node body() const;
};

using SVGNodeView = BasicSVGNodeView<false>;
using SVGView = BasicSVGView<false>;
using DynamicSVGView = BasicDynamicSVGView<false>;
using OldSVGNodeView = BasicSVGNodeView<true>;
using OldSVGView = BasicSVGView<true>;
using OldDynamicSVGView = BasicDynamicSVGView<true>;

}  // namespace zorb::markdown
