// NodeImpl: the data behind a Node, and the small types the host's layout
// speaks (proposals, subviews of custom layouts, geometry proxies, the build
// context of components). Internal to the declarative layer and its host;
// callers use the functions of node.h.
//
// Values; built on any thread, read on the main loop.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::ui {

struct Element;
class HostingView;
class Window;

// A size offered to a child; an empty axis asks for the ideal size.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;
  static ProposedSize unspecified() { return {}; }
  static ProposedSize infinity() { return {1e300, 1e300}; }
  static ProposedSize zero() { return {0.0, 0.0}; }
  bool operator==(const ProposedSize&) const = default;
};

// A child as a custom layout sees it.
struct LayoutSubview {
  Element* element = nullptr;
  HostingView* host = nullptr;
  Size sizeThatFits(const ProposedSize& proposal) const;
  // Places the child with its `anchor` point at `position` (bounds coordinates).
  void place(Point position, UnitPoint anchor, const ProposedSize& proposal) const;
  double priority() const;
};

enum class CoordinateSpaceKind { local, global, named };
struct CoordinateSpace {
  CoordinateSpaceKind kind = CoordinateSpaceKind::global;
  std::string name;
  static CoordinateSpace local() { return {CoordinateSpaceKind::local, {}}; }
  static CoordinateSpace global() { return {CoordinateSpaceKind::global, {}}; }
  static CoordinateSpace named(std::string n) { return {CoordinateSpaceKind::named, std::move(n)}; }
};

class GeometryProxy {
 public:
  Size size;
  EdgeInsets safeAreaInsets;
  // The reader's frame in `space` (global: the host view's coordinates).
  Rect frame(const CoordinateSpace& space) const;
  const View* view = nullptr;
  const View* hostView = nullptr;
};

// What a component's body reads: its state slots (by call order), the
// environment, and observed objects.
class BuildContext {
 public:
  BuildContext(Element& element, HostingView& host) : element_(element), host_(host) {}
  template <typename T>
  State<T> state(T initial) {
    auto slot = stateSlot([&] { return std::any(std::move(initial)); });
    return State<T>(std::move(slot));
  }
  template <typename T>
  T environment(const EnvironmentKey<T>& key) const {
    const std::any* v = environmentValue(key.name);
    return v ? *std::any_cast<T>(v) : key.defaultValue;
  }
  template <typename T>
  std::shared_ptr<T> environmentObject() const {
    const std::any* v = environmentValue(std::string("object:") + typeid(T).name());
    return v ? *std::any_cast<std::shared_ptr<T>>(v) : nullptr;
  }
  // Re-evaluates this component whenever `object` changes; the component
  // keeps the object alive while it stays in the tree.
  void observe(const std::shared_ptr<ObservableObject>& object);
  const TraitCollection& traits() const;
  // The window the host is in (its timeline, its system services); null
  // while the host is in none.
  Window* window() const;

 private:
  std::shared_ptr<StateSlot> stateSlot(const std::function<std::any()>& initial);
  const std::any* environmentValue(const std::string& key) const;
  Element& element_;
  HostingView& host_;
  std::size_t nextSlot_ = 0;
};

enum class NodeKind {
  empty, text, image, color, shape, spacer, divider, stack, group, scroll, button, toggle,
  textField, progress, geometry, customLayout, hosted, component, modifier,
};
enum class StackKind { horizontal, vertical, depth };

// The environment value that carries a ButtonStyle.
inline constexpr const char* kButtonStyleEnvironmentKey = "buttonStyle";

enum class ModifierKind {
  padding, frame, flexFrame, fixedSize, layoutPriority, offset, aspectRatio, ignoresSafeArea,
  safeAreaInset, resizable, background, overlay, foregroundColor, shapeFill, shapeStroke, font,
  fontWeight, lineLimit, textAlignment, truncation, opacity, scale, rotation, clipShape, mask,
  shadow, blur, hidden, tint, hitTesting, disabled, gesture, onAppear, onDisappear, onChange,
  onReceive, task, sheet, fullScreenCover, popover, alert, environment, preference,
  onPreferenceChange, coordinateSpace, transition, animation, id, accessibility,
  blendMode, transformEffect, contextMenu,
};

struct Modifier {
  ModifierKind kind = ModifierKind::padding;
  EdgeInsets insets;
  std::optional<double> width, height, minWidth, idealWidth, maxWidth, minHeight, idealHeight, maxHeight;
  Alignment alignment;
  bool flag1 = false, flag2 = false;
  double v1 = 0, v2 = 0, v3 = 0;
  UnitPoint anchor = UnitPoint::center();
  Color color;
  Font font;
  FontWeight weight = FontWeight::regular;
  int lines = 0;
  TextAlignment textAlignment = TextAlignment::natural;
  LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
  ShapeSpec shape;
  std::shared_ptr<const NodeImpl> content;  // background, overlay, mask, inset
  Gesture gesture;
  std::function<void()> action, cancel;
  std::function<Node()> builder;
  Binding<bool> presented;
  std::vector<double> detents;
  std::string text1, text2;
  std::vector<AlertButton> buttons;
  std::any value;
  std::function<bool(const std::any&, const std::any&)> equal;
  std::function<void(const std::any&, const std::any&)> change;
  std::function<void(std::any&, const std::any&)> reduce;
  std::function<void(const std::any&)> preferenceAction;
  std::optional<Animation> animation;
  TransitionKind transition = TransitionKind::identity;
  BlendMode blendMode = BlendMode::normal;
  EdgeSet edges = Edge::all;
  std::function<std::function<void()>()> subscribe;
  std::optional<StrokeStyle> strokeStyle;
  AffineTransform transform;
  std::function<std::shared_ptr<Menu>()> menu;
};

struct NodeImpl {
  NodeKind kind = NodeKind::empty;
  std::shared_ptr<const NodeImpl> child;  // modifiers
  // Only modifier nodes carry one; kept apart so other nodes stay small.
  std::unique_ptr<Modifier> mod;
  const Modifier& modifier() const {
    static const Modifier none;
    return mod ? *mod : none;
  }
  std::vector<Node> children;
  AttributedString text;
  Image image;
  Color color;
  ShapeSpec shape;
  std::optional<double> length;
  StackKind stack = StackKind::vertical;
  Alignment alignment;
  std::optional<double> spacing;
  ScrollAxis axis = ScrollAxis::vertical;
  std::function<void()> action;
  std::function<void(bool)> pressing;  // buttons
  Binding<bool> boolBinding;
  Binding<std::string> stringBinding;
  std::string title;
  bool multiline = false;
  bool showsIndicators = true;
  std::optional<double> progressValue;
  double progressTotal = 1;
  std::function<Node(const GeometryProxy&)> geometry;
  std::shared_ptr<CustomLayout> layout;
  std::function<std::shared_ptr<View>()> make;
  std::function<void(View&)> update;
  std::function<std::optional<Size>(const ProposedSize&, View&)> sizeThatFits;
  std::function<Node(BuildContext&)> body;
};

}  // namespace zorb::ui
