// NodeView and ShapeView: the views a host makes for nodes that have no
// view class of their own (containers, modifiers, colours, shapes, spacers,
// dividers, progress bars). They carry what drawing and tests need to know
// about their node.
//
// Lives on the main loop; owned by the host's view tree.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/drawn_value.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

// Whether two shapes draw alike. A custom outline is a function, never
// known to be the same as another: it counts as a change.
inline bool drawsAlike(const ShapeSpec& a, const ShapeSpec& b) {
  return a.kind == b.kind && a.cornerRadius == b.cornerRadius && a.continuous == b.continuous && !a.outline &&
         !b.outline && a.path == b.path && a.trimFrom == b.trimFrom && a.trimTo == b.trimTo;
}

class NodeView : public View {
 public:
  explicit NodeView(std::string kind) : kind_(std::move(kind)) {}
  std::string className() const override { return kind_; }
  const std::string& kind() const { return kind_; }

  // What an evaluation reads of a view below the one it configures, first,
  // beside the touch settings that end the view's own fields: each wrapper
  // asks its content whether it takes touches, and in a large tree each
  // further line read of the content is one more wait on memory.
  //
  // Set on modifiers wrapping a content shape: a touch that none of the
  // subviews takes passes through instead of landing here.
  bool hitsThroughContent = false;
  // Set on stacks and spacers, and on the plain modifiers around them: a
  // touch that none of the subviews takes passes on unless a gesture here
  // takes it.
  bool emptyPassesTouches = false;
  // When set, hit tests answer by this shape filling the bounds. Held
  // apart, made when one is given: few views have one, and every wrapper
  // asks its content whether it has.
  std::unique_ptr<ShapeSpec> contentShape;

  // What it draws with (each noting the change of its drawing when set).
  DrawnValue<double> blurRadius{*this, 0};
  // Hue rotation in radians, and whether the view is drawn as one bitmap.
  DrawnValue<double> hueRotation{*this, 0};
  DrawnValue<bool> drawingGroup{*this, false};
  // The content transition and symbol effect of the modifier, as given.
  std::optional<ContentTransition> contentTransition;
  std::optional<SymbolEffect> symbolEffect;
  bool symbolEffectActive = false;
  DrawnValue<BlendMode> blendMode{*this, BlendMode::normal};
  std::string coordinateSpaceName;
  // Progress bars: the filled fraction (0..1).
  DrawnValue<std::optional<double>> progress{*this, std::nullopt};
  DrawnValue<Color> trackColor{*this, Color::system(SystemColor::systemFill)};
  DrawnValue<Color> progressColor{*this, Color::system(SystemColor::systemBlue)};
  // Divider and spacer orientation.
  bool vertical = false;
  bool pointInside(Point p) const override;
  View* hitTest(Point p) override;

 private:
  std::string kind_;
};

class ShapeView : public NodeView {
 public:
  ShapeView() : NodeView("Shape") { setUserInteractionEnabled(true); }
  const ShapeSpec& shape() const { return shape_; }
  // Handing out the shape to change counts as a change of the drawing.
  ShapeSpec& shape() {
    noteDrawingChange();
    return shape_;
  }
  // A change of the drawing only when the new shape draws otherwise.
  void setShape(ShapeSpec shape) {
    if (drawsAlike(shape, shape_)) return;
    shape_ = std::move(shape);
    noteDrawingChange();
  }
  DrawnValue<std::optional<Color>> fillColor{*this, std::nullopt};
  DrawnValue<std::optional<Color>> strokeColor{*this, std::nullopt};
  DrawnValue<double> lineWidth{*this, 1};
  // Caps, joins and dashes of the stroke; the line width comes from here
  // when set.
  DrawnValue<std::optional<StrokeStyle>> strokeStyle{*this, std::nullopt};
  // Only stroked (no fill, no content shape): touched on its line alone.
  bool isStrokeOnly() const { return !fillColor && strokeColor && !contentShape; }
  bool pointInside(Point p) const override;

 private:
  ShapeSpec shape_;
};

// Buttons and toggles of declarative trees: controls whose action is read
// from the current node when they fire.
class NodeControl : public Control {
 public:
  explicit NodeControl(std::string kind) : kind_(std::move(kind)) {
    addAction(ControlEvent::primaryActionTriggered, [this](Control&) {
      if (onPrimary) onPrimary();
    });
  }
  std::string className() const override { return kind_; }
  // The label's views never take touches from the control.
  View* hitTest(Point p) override { return Control::hitTest(p) ? this : nullptr; }
  std::function<void()> onPrimary;
  // Told each time the pressed (highlighted) state changes.
  std::function<void(bool)> onPressingChanged;
  void stateDidChange() override {
    if (isHighlighted() == wasHighlighted_) return;
    wasHighlighted_ = isHighlighted();
    if (onPressingChanged) onPressingChanged(wasHighlighted_);
  }
  DrawnValue<bool> isOn{*this, false};  // toggles
  DrawnValue<Color> onColor{*this, Color::system(SystemColor::systemGreen)};

 private:
  std::string kind_;
  bool wasHighlighted_ = false;
};

}  // namespace zorb::ui
