/*
 * Keeps a list of operations in call order, each a full snapshot that can be checked by itself.
 * State calls update state_ and then record; drawing calls record their arguments together with
 * the state in force, which make() copies in. Paths stay in the caller's coordinates while
 * deviceBounds carries the transformed box. Colours are resolved when recorded, so a later
 * setTraits does not change earlier entries. stack_ holds saved states for both saves and layers,
 * and layers_ remembers how deep the stack was at each layer's begin.
 */
#include "platform/ui/drawing/recording_context.h"

#include <cstdio>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

namespace {

// %g gives six significant digits and no trailing zeros, so 0.1 + 0.2 prints as 0.3 and small
// rounding noise stays out of the text; 1234567 becomes 1.23457e+06.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string box(const Rect& r) {
  if (r.isNull()) return "[null]";
  return "[" + num(r.minX()) + " " + num(r.minY()) + " " + num(r.width()) + " " +
         num(r.height()) + "]";
}

// Indexed by the numeric value of DrawingOperationType, so a type added or moved there needs the
// same change here.
const char* kNames[] = {"save",   "restore",         "concat",          "alpha", "shadow", "clip",
                        "begin-layer", "end-layer",
                        "fill",   "stroke",          "linear-gradient", "radial-gradient",
                        "image",  "text"};

const char* blendModeName(BlendMode m) {
  switch (m) {
    case BlendMode::multiply: return "multiply";
    case BlendMode::screen: return "screen";
    case BlendMode::overlay: return "overlay";
    case BlendMode::destinationOut: return "destination-out";
    case BlendMode::normal: break;
  }
  return "normal";
}

}  // namespace

std::string DrawingOperation::describe() const {
  std::string s = kNames[static_cast<int>(type)];
  switch (type) {
    case DrawingOperationType::save:
    case DrawingOperationType::restore:
    case DrawingOperationType::beginLayer:
      break;
    case DrawingOperationType::endLayer:
      s += " " + std::string(blendModeName(blendMode));
      break;
    case DrawingOperationType::concatenate:
      // This is the combined transform after the call, not the argument. Starting from identity,
      // translate(20, 20) and then translate(5, 0) prints [1 0 0 1 25 20] for the second.
      s += " [" + num(transform.a) + " " + num(transform.b) + " " + num(transform.c) + " " +
           num(transform.d) + " " + num(transform.tx) + " " + num(transform.ty) + "]";
      break;
    case DrawingOperationType::setAlpha:
      s += " " + num(alpha);
      break;
    case DrawingOperationType::setShadow:
      if (shadow) {
        s += " " + num(shadow->offset.width) + "," + num(shadow->offset.height) + " blur " +
             num(shadow->blurRadius) + " " + shadow->color.hexString();
      } else {
        s += " none";
      }
      break;
    case DrawingOperationType::clip:
      s += " " + box(deviceBounds) + (fillRule == FillRule::evenOdd ? " evenodd" : " nonzero");
      break;
    case DrawingOperationType::fill:
      s += " " + box(deviceBounds) + " " + color.hexString() +
           (fillRule == FillRule::evenOdd ? " evenodd" : " nonzero");
      break;
    case DrawingOperationType::stroke:
      s += " " + box(deviceBounds) + " " + color.hexString() + " width " + num(stroke.lineWidth);
      break;
    case DrawingOperationType::linearGradient:
    case DrawingOperationType::radialGradient:
      // The end points and radii are not printed, so gradients differing only in those describe
      // alike; compare the fields to tell them apart.
      s += " " + box(deviceBounds);
      for (const GradientStop& g : gradient.stops) s += " " + num(g.location) + ":" + g.color.hexString();
      break;
    case DrawingOperationType::image:
      s += " " + box(deviceBounds) + " \"" + image.name() + "\"";
      break;
    case DrawingOperationType::glyphRun:
      // The position is the pen before the transform, unlike the boxes of the other drawing
      // operations, which are in device coordinates.
      s += " \"" + text + "\" at " + num(origin.x) + "," + num(origin.y) + " " +
           font.description() + " " + color.hexString();
      break;
  }
  // Relies on the drawing types coming from `fill` onward in the enum. State operations carry
  // alpha and shadow too, but printing them there would repeat them on each line.
  if (type >= DrawingOperationType::fill) {
    if (alpha != 1) s += " alpha " + num(alpha);
    if (shadow) s += " shadowed";
  }
  return s;
}

// Copies state_ as it is now, so methods that change state have to do that first; called earlier,
// the entry would show the old values.
DrawingOperation RecordingContext::make(DrawingOperationType type) const {
  DrawingOperation op;
  op.type = type;
  op.transform = state_.transform;
  op.alpha = state_.alpha;
  op.clipDepth = state_.clipDepth;
  op.shadow = state_.shadow;
  op.layerDepth = state_.layerDepth;
  return op;
}

Gradient RecordingContext::resolved(const Gradient& g) const {
  Gradient out = g;
  for (GradientStop& s : out.stops) s.color = resolve(s.color);
  return out;
}

void RecordingContext::save() {
  stack_.push_back(state_);
  ops_.push_back(make(DrawingOperationType::save));
}

void RecordingContext::restore() {
  // layers_.back() is the stack size just after the layer pushed its state. After save and begin
  // it is 2, so a restore at size 2 is ignored and cannot pop the layer's own entry. An ignored
  // restore records nothing.
  if (stack_.empty() || (!layers_.empty() && stack_.size() <= layers_.back())) return;
  state_ = stack_.back();
  stack_.pop_back();
  ops_.push_back(make(DrawingOperationType::restore));
}

void RecordingContext::beginTransparencyLayer() {
  // Pushed before the depth goes up, so the end brings back the outer depth. The begin entry
  // itself already carries the inner one.
  stack_.push_back(state_);
  ++state_.layerDepth;
  layers_.push_back(stack_.size());
  ops_.push_back(make(DrawingOperationType::beginLayer));
}

void RecordingContext::endTransparencyLayer(BlendMode mode) {
  if (layers_.empty()) return;
  // restore() never goes below this depth, so the resize only shrinks the stack and the entry on
  // top is the state from before the layer.
  const std::size_t depth = layers_.back();
  layers_.pop_back();
  // Saves left open inside the layer close with it.
  stack_.resize(depth);
  state_ = stack_.back();
  stack_.pop_back();
  // Made after the state is back, so the entry shows the alpha, shadow and layer depth that
  // surround the layer.
  DrawingOperation op = make(DrawingOperationType::endLayer);
  op.blendMode = mode;
  ops_.push_back(std::move(op));
}

void RecordingContext::concatenate(const AffineTransform& t) {
  // The new transform acts on points first. After translate(20, 20) and scale(2, 2), the point (1,
  // 1) goes to (2, 2) and then to (22, 22); the other order would scale the offset as well.
  state_.transform = t.concatenating(state_.transform);
  ops_.push_back(make(DrawingOperationType::concatenate));
}

void RecordingContext::setAlpha(double alpha) {
  // Multiplied, so nested fades combine: 0.5 inside 0.5 records 0.25.
  state_.alpha *= alpha;
  ops_.push_back(make(DrawingOperationType::setAlpha));
}

void RecordingContext::setShadow(const std::optional<Shadow>& shadow) {
  // Replaces the shadow in force and does not add to it. The colour is fixed against the present
  // traits, even if they change before something is drawn.
  state_.shadow = shadow;
  if (state_.shadow) state_.shadow->color = resolve(state_.shadow->color);
  ops_.push_back(make(DrawingOperationType::setShadow));
}

void RecordingContext::clip(const Path& path, FillRule rule) {
  // Raised before make(), so the entry counts itself. Its bounds are those of this path alone, not
  // of the intersection with earlier clips.
  ++state_.clipDepth;
  DrawingOperation op = make(DrawingOperationType::clip);
  op.path = path;
  op.deviceBounds = path.applying(state_.transform).pathBoundingBox();
  op.fillRule = rule;
  ops_.push_back(std::move(op));
}

void RecordingContext::fill(const Path& path, const Color& color, FillRule rule) {
  DrawingOperation op = make(DrawingOperationType::fill);
  op.path = path;
  // The path is transformed before it is measured. A circle 10 wide turned by 45 degrees still
  // measures about 10, while turning its box would give 14.1.
  op.deviceBounds = path.applying(state_.transform).pathBoundingBox();
  op.color = resolve(color);
  op.fillRule = rule;
  ops_.push_back(std::move(op));
}

void RecordingContext::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
  DrawingOperation op = make(DrawingOperationType::stroke);
  op.path = path;
  // Bounds of the bare outline: the line width is not added, so a wide stroke reaches beyond them.
  op.deviceBounds = path.applying(state_.transform).pathBoundingBox();
  op.color = resolve(color);
  op.stroke = style;
  ops_.push_back(std::move(op));
}

void RecordingContext::fillLinearGradient(const Path& path, const Gradient& gradient, Point start,
                                          Point end) {
  DrawingOperation op = make(DrawingOperationType::linearGradient);
  op.path = path;
  op.deviceBounds = path.applying(state_.transform).pathBoundingBox();
  op.gradient = resolved(gradient);
  // Kept in the path's own coordinates; apply op.transform to place them on the device.
  op.start = start;
  op.end = end;
  ops_.push_back(std::move(op));
}

void RecordingContext::fillRadialGradient(const Path& path, const Gradient& gradient,
                                          Point center, double startRadius, double endRadius) {
  DrawingOperation op = make(DrawingOperationType::radialGradient);
  op.path = path;
  op.deviceBounds = path.applying(state_.transform).pathBoundingBox();
  op.gradient = resolved(gradient);
  // Both circles share one centre, so it fills start and end alike and only the radii differ.
  op.start = center;
  op.end = center;
  op.startRadius = startRadius;
  op.endRadius = endRadius;
  ops_.push_back(std::move(op));
}

void RecordingContext::drawImage(const Image& image, const Rect& rect, const Color& tint) {
  DrawingOperation op = make(DrawingOperationType::image);
  op.image = image;
  op.rect = rect;
  op.deviceBounds = state_.transform.apply(rect);
  // The image's own tint wins over the argument. The colour is recorded for every image, whether
  // or not it is a template.
  op.color = resolve(image.tintColor().value_or(tint));
  ops_.push_back(std::move(op));
}

void RecordingContext::drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) {
  DrawingOperation op = make(DrawingOperationType::glyphRun);
  op.text = toUtf8(run.text);
  op.font = run.font;
  op.origin = run.origin + offset;
  // An approximate box: one point size tall, standing on the pen's line. With size 17 and the pen
  // at y = 30 it spans 13 to 30, so descenders fall outside.
  op.rect = {op.origin.x, op.origin.y - run.font.pointSize(), run.width, run.font.pointSize()};
  op.deviceBounds = state_.transform.apply(op.rect);
  op.color = resolve(color);
  op.isTruncationMark = run.isTruncationMark;
  ops_.push_back(std::move(op));
}

std::vector<DrawingOperation> RecordingContext::drawingOperations() const {
  std::vector<DrawingOperation> out;
  for (const DrawingOperation& op : ops_) {
    // Uses the same enum order as describe(). The state changes dropped here survive as each
    // entry's transform, alpha and shadow, but of a clip only the depth is left.
    if (op.type >= DrawingOperationType::fill) out.push_back(op);
  }
  return out;
}

std::vector<std::string> RecordingContext::describeAll() const {
  std::vector<std::string> out;
  for (const DrawingOperation& op : ops_) out.push_back(op.describe());
  return out;
}

}  // namespace zorb::ui
