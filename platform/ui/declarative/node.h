// Node: one value of a declarative view tree (text, image, colour, shape,
// spacer, divider, stacks, scroll view, buttons and controls, readers,
// custom layouts, hosted views, components with state) and the chain of
// modifiers applied to it. Nodes are immutable and cheap to copy; a host
// evaluates them into laid-out views.
//
// Built on the main loop; values themselves may be made anywhere.
//
//   using namespace zorb::ui::nodes;
//   Node card = VStack({.alignment = HorizontalAlignment::leading}, {
//       Text("Title").font(Font::preferred(TextStyle::headline)),
//       Text("Body").foregroundColor(Color::system(SystemColor::secondaryLabel)),
//   }).padding().background(RoundedRectangle(12).fill(Color::white()));
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/core/affine_transform.h"
#include "platform/ui/core/blend_mode.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/paragraph_style.h"

namespace zorb::ui {

class View;
struct Menu;
class Path;
struct StrokeStyle;
class BuildContext;
class GeometryProxy;
struct NodeImpl;
struct LayoutSubview;
struct ButtonStyleConfiguration;
struct ProposedSize;
class ScrollViewProxy;

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom, firstTextBaseline, lastTextBaseline };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  static constexpr Alignment center() { return {}; }
  static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
  static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
  static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
  static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
};

// A set of edges; a type of its own so that padding(Edge::top) and
// padding(10) never mean the same call.
struct EdgeSet {
  unsigned bits = 0;
  constexpr EdgeSet operator|(EdgeSet o) const { return {bits | o.bits}; }
  constexpr unsigned operator&(EdgeSet o) const { return bits & o.bits; }
};

namespace Edge {
inline constexpr EdgeSet top{1}, leading{2}, bottom{4}, trailing{8};
inline constexpr EdgeSet horizontal{2 | 8}, vertical{1 | 4};
inline constexpr EdgeSet all{15};
}  // namespace Edge

// The regions a host's safe area is made of: the container's (the status
// bar, the home indicator, the bars around the host) and the keyboard's
// (the part of the host a shown keyboard covers). A view keeps clear of
// both unless it ignores them.
struct SafeAreaRegions {
  unsigned bits = 0;
  constexpr SafeAreaRegions operator|(SafeAreaRegions o) const { return {bits | o.bits}; }
  constexpr unsigned operator&(SafeAreaRegions o) const { return bits & o.bits; }
  constexpr bool operator==(const SafeAreaRegions&) const = default;
};

namespace SafeAreaRegion {
inline constexpr SafeAreaRegions container{1}, keyboard{2};
inline constexpr SafeAreaRegions all{3};
}  // namespace SafeAreaRegion

enum class ScrollAxis { vertical, horizontal };

enum class ShapeKind { rectangle, roundedRectangle, capsule, circle, ellipse, custom };

// A shape fills its frame (a circle the largest centred square).
struct ShapeSpec {
  ShapeKind kind = ShapeKind::rectangle;
  double cornerRadius = 0;
  bool continuous = false;
  // Custom shapes: fills the frame's rectangle with this many points of
  // outline; used only for drawing.
  std::function<std::vector<std::pair<double, double>>(double w, double h)> outline;
  // Custom shapes drawn from a path: the path as it stands, in the frame's
  // own coordinates (not fitted to it, so it may reach outside), trimmed to
  // the part from `trimFrom` to `trimTo` of its length.
  std::shared_ptr<const Path> path;
  double trimFrom = 0;
  double trimTo = 1;

  // The outline of the shape filling `r`, inset by `inset` on every side.
  Path pathIn(const Rect& r, double inset = 0) const;
};

// An animation attached to a change: a timing curve or a spring.
struct Animation {
  enum class Curve { linear, easeIn, easeOut, easeInOut, spring };
  Curve curve = Curve::spring;
  double duration = 0.35;
  double delay = 0;
  double response = 0.55;
  double dampingFraction = 1;
  double speed = 1;
  static Animation linear(double d = 0.35) { return {Curve::linear, d}; }
  static Animation easeIn(double d = 0.35) { return {Curve::easeIn, d}; }
  static Animation easeOut(double d = 0.35) { return {Curve::easeOut, d}; }
  static Animation easeInOut(double d = 0.35) { return {Curve::easeInOut, d}; }
  static Animation spring(double response = 0.55, double damping = 1) {
    Animation a;
    a.response = response;
    a.dampingFraction = damping;
    return a;
  }
  static Animation defaultAnimation() { return spring(); }
  bool operator==(const Animation&) const = default;
};

// How a view's changing content (a text's characters, a symbol) goes from
// the old to the new one inside an animation: at once, cross-faded, or
// interpolated glyph by glyph.
enum class ContentTransition { identity, opacity, interpolate };

// A symbol's own animation, played by the symbol image it is attached to
// while it is active: a bounce (up or down), a pulse, a scale or a spin,
// over the whole symbol or layer by layer, once or repeating, at `speed`
// times the normal speed; or one symbol replaced by the next (down, then up).
struct SymbolEffect {
  enum class Kind { bounce, pulse, scale, rotate, replaceDownUp } kind = Kind::bounce;
  double speed = 1;
  enum class Direction { up, down } direction = Direction::up;
  bool byLayer = false;
  bool repeating = false;
  bool operator==(const SymbolEffect&) const = default;
};

enum class TransitionKind { identity, opacity, scale, slide, moveTop, moveBottom, moveLeading, moveTrailing, asymmetric };

// One effect of a transition, as the view looks at the far end of it (the
// start of an insertion, the end of a removal): faded out, scaled by
// `scale` about `anchor`, moved by `offset` points, or moved off by its own
// size toward an edge (the move kinds; a slide comes in from the leading
// edge and leaves by the trailing one).
struct TransitionEffect {
  TransitionKind kind = TransitionKind::identity;
  double scale = 0;
  UnitPoint anchor = UnitPoint::center();
  Size offset;
  bool operator==(const TransitionEffect&) const = default;
};

// How a view comes in and goes out when it is inserted or removed under an
// animation: the effects of each side are combined (faded and scaled, say);
// a side without effects (identity) shows and goes at once.
struct AnyTransition {
  std::vector<TransitionEffect> insertion;
  std::vector<TransitionEffect> removal;

  static AnyTransition of(TransitionKind kind) {
    if (kind == TransitionKind::identity || kind == TransitionKind::asymmetric) return {};
    return {{{kind}}, {{kind}}};
  }
  static AnyTransition identity() { return {}; }
  static AnyTransition opacity() { return of(TransitionKind::opacity); }
  // Grows from (or shrinks to) `scale` of its size about `anchor`.
  static AnyTransition scale(double scale = 0, UnitPoint anchor = UnitPoint::center()) {
    TransitionEffect e{TransitionKind::scale, scale, anchor, {}};
    return {{e}, {e}};
  }
  // Comes from (and goes to) `x`, `y` points away.
  static AnyTransition offset(double x, double y) {
    TransitionEffect e{TransitionKind::identity, 1, UnitPoint::center(), {x, y}};
    return {{e}, {e}};
  }
  static AnyTransition asymmetric(const AnyTransition& insertion, const AnyTransition& removal) {
    return {insertion.insertion, removal.removal};
  }
  AnyTransition combined(const AnyTransition& other) const {
    AnyTransition t = *this;
    t.insertion.insert(t.insertion.end(), other.insertion.begin(), other.insertion.end());
    t.removal.insert(t.removal.end(), other.removal.begin(), other.removal.end());
    return t;
  }
  bool operator==(const AnyTransition&) const = default;
};

// Values of a drag as a gesture reports them, in the node's own coordinates.
struct DragValue {
  Point startLocation;
  Point location;
  Point translation;
  Point velocity;  // points per second
  Point predictedEndTranslation;
};

// Gestures attachable with .gesture().
struct Gesture {
  enum class Kind { tap, longPress, drag, magnification, hover } kind = Kind::tap;
  int count = 1;
  double minimumDuration = 0.5;
  double minimumDistance = 10;
  std::function<void()> onEnded;
  std::function<void(const DragValue&)> onDragChanged;
  std::function<void(const DragValue&)> onDragEnded;
  std::function<void(double)> onMagnifyChanged;
  std::function<void(double)> onMagnifyEnded;
  std::function<void(bool)> onPressingChanged;
  // Hover: true when a pointer enters the node, false when it leaves.
  std::function<void(bool)> onHoverChanged;
  // Recognises together with every other gesture on the same touches and
  // leaves the touched views their touches (the platform's simultaneous
  // gesture with mask "all").
  bool simultaneous = false;
  // Whether a wheel's scroll reaches it (see GestureRecognizer).
  bool followsWheel = true;

  static Gesture tap(int count, std::function<void()> action);
  static Gesture longPress(double minimumDuration, std::function<void()> action);
  static Gesture drag(double minimumDistance, std::function<void(const DragValue&)> changed,
                      std::function<void(const DragValue&)> ended = {});
  static Gesture magnification(std::function<void(double)> changed,
                               std::function<void(double)> ended = {});
  static Gesture hover(std::function<void(bool)> changed);
};

struct AlertButton {
  std::string title;
  enum class Role { none, cancel, destructive } role = Role::none;
  std::function<void()> action;
};

// How a sheet shows beyond its detents: its corners' radius (the
// platform's when none) and, with `clearBackground`, no background of the
// sheet's own behind its content.
struct SheetStyle {
  std::optional<double> cornerRadius;
  bool clearBackground = false;
};

// How an alert's text field shows what is typed: as it is, or hidden (a
// secure entry, for a PIN or a password).
enum class AlertTextEntry { plain, secure };

// An environment key: a name and a default value.
template <typename T>
struct EnvironmentKey {
  std::string name;
  T defaultValue{};
};

namespace detail {
// Whether values of T can be compared with ==. Containers and pairs declare
// == for any element type, so their elements are looked at too.
template <typename T>
constexpr bool equalityComparable() {
  using U = std::remove_cv_t<T>;
  if constexpr (requires { typename U::first_type; typename U::second_type; }) {
    return equalityComparable<typename U::first_type>() && equalityComparable<typename U::second_type>();
  } else if constexpr (requires {
                         typename U::value_type;
                         typename U::iterator;
                       }) {
    if constexpr (!std::is_same_v<U, std::remove_cv_t<typename U::value_type>>) {
      if (!equalityComparable<typename U::value_type>()) return false;
    }
    return requires(const U& a) { static_cast<bool>(a == a); };
  } else {
    return requires(const U& a) { static_cast<bool>(a == a); };
  }
}

// Compares two std::any holding a T; empty for a T without ==.
template <typename T>
std::function<bool(const std::any&, const std::any&)> anyEquality() {
  if constexpr (equalityComparable<T>()) {
    return [](const std::any& a, const std::any& b) { return *std::any_cast<T>(&a) == *std::any_cast<T>(&b); };
  } else {
    return {};
  }
}
}  // namespace detail

// A preference key: values flow up the tree and are combined by `reduce`.
template <typename T>
struct PreferenceKey {
  std::string name;
  T defaultValue{};
  std::function<void(T& value, const T& next)> reduce = [](T& v, const T& n) { v = n; };
};

// A custom container: asked for its size, then to place its subviews.
class CustomLayout {
 public:
  virtual ~CustomLayout() = default;
  virtual Size sizeThatFits(const ProposedSize& proposal, std::vector<LayoutSubview>& subviews,
                            std::any& cache) = 0;
  virtual void placeSubviews(const Rect& bounds, const ProposedSize& proposal,
                             std::vector<LayoutSubview>& subviews, std::any& cache) = 0;
};

class Node {
 public:
  Node();  // an empty node
  explicit Node(std::shared_ptr<const NodeImpl> impl) : impl_(std::move(impl)) {}
  const NodeImpl& impl() const { return *impl_; }
  const std::shared_ptr<const NodeImpl>& shared() const { return impl_; }

  // --- Layout modifiers -----------------------------------------------------
  // No length: the default padding. A negative length pulls the edges in.
  Node padding(std::optional<double> length = std::nullopt) const;
  Node padding(EdgeSet edges, std::optional<double> length = std::nullopt) const;
  Node padding(const EdgeInsets& insets) const;
  Node frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center()) const;
  Node frame(std::optional<double> minWidth, std::optional<double> idealWidth,
             std::optional<double> maxWidth, std::optional<double> minHeight,
             std::optional<double> idealHeight, std::optional<double> maxHeight,
             Alignment alignment = Alignment::center()) const;
  Node maxWidth(double w = 1e300, Alignment alignment = Alignment::center()) const;
  Node fixedSize(bool horizontal = true, bool vertical = true) const;
  Node layoutPriority(double p) const;
  Node offset(double x, double y) const;
  Node aspectRatio(std::optional<double> ratio, bool fill = false) const;
  // Reaches through the safe area's `regions` on `edges` where the view
  // meets them: ignoresSafeArea(SafeAreaRegion::keyboard) stays in the
  // place it has with the keyboard hidden while the keyboard shows.
  Node ignoresSafeArea(EdgeSet edges = Edge::all) const;
  Node ignoresSafeArea(SafeAreaRegions regions, EdgeSet edges = Edge::all) const;
  Node safeAreaInset(EdgeSet edge, Node content, double spacing = 0) const;
  Node resizable() const;  // images

  // --- Drawing modifiers -----------------------------------------------------
  Node background(Node content, Alignment alignment = Alignment::center()) const;
  Node background(Color color) const;
  Node overlay(Node content, Alignment alignment = Alignment::center()) const;
  Node foregroundColor(Color color) const;
  Node foregroundStyle(Color color) const { return foregroundColor(std::move(color)); }
  Node fill(Color color) const;  // shapes
  Node stroke(Color color, double lineWidth = 1) const;  // shapes
  Node stroke(Color color, const StrokeStyle& style) const;  // shapes: width, caps, joins, dashes
  Node font(Font font) const;
  Node fontWeight(FontWeight weight) const;
  Node lineLimit(int lines) const;
  // Text of the content too wide for its space is drawn smaller, down to
  // `factor` of its size, before it truncates (1: never smaller).
  Node minimumScaleFactor(double factor) const;
  // Extra space between the lines of the content's text (0: none), in
  // measuring and drawing alike.
  Node lineSpacing(double spacing) const;
  Node multilineTextAlignment(TextAlignment alignment) const;
  Node truncationMode(LineBreakMode mode) const;
  Node opacity(double opacity) const;
  // Draws this node above its siblings of lower index (0 for all others)
  // and lets it take their touches first.
  Node zIndex(double value) const;
  Node scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
  Node scaleEffect(double sx, double sy, UnitPoint anchor = UnitPoint::center()) const;
  Node rotationEffect(double radians, UnitPoint anchor = UnitPoint::center()) const;
  // Projects the view by `transform` in its own coordinates (origin at its
  // top-left corner), whatever its size; layout is unchanged.
  Node transformEffect(const AffineTransform& transform) const;
  Node clipShape(ShapeSpec shape) const;
  Node clipped() const;
  Node cornerRadius(double radius) const;
  Node mask(Node content) const;
  Node shadow(Color color, double radius, double x = 0, double y = 0) const;
  Node blur(double radius) const;
  // Rotates the hue of what this draws (flattened first).
  Node hueRotation(double radians) const;
  // Draws this into one bitmap of its own first (an offscreen group).
  Node drawingGroup() const;
  // Recorded on the view as they are (drawing shows the end state).
  Node contentTransition(ContentTransition transition) const;
  Node symbolEffect(SymbolEffect effect, bool isActive = true) const;
  Node hidden() const;
  Node tint(Color color) const;

  // --- Events -----------------------------------------------------------------
  Node allowsHitTesting(bool enabled) const;
  // Hit tests the view (its content included) by `shape` filling its frame:
  // touches inside the shape land on it, drawn or not, and touches outside
  // pass through to what lies below.
  Node contentShape(ShapeSpec shape) const;
  Node disabled(bool disabled) const;
  Node onTapGesture(std::function<void()> action, int count = 1) const;
  Node onLongPressGesture(std::function<void()> action, double minimumDuration = 0.5) const;
  Node gesture(Gesture g) const;
  // The gesture recognises alongside the node's other gestures and its
  // children's (controls and scroll views keep working).
  Node simultaneousGesture(Gesture g) const;
  // `changed(true)` when a pointer enters the node, false when it leaves.
  Node onHover(std::function<void(bool)> changed) const;
  // A long press shows the menu `menu` builds at that moment (nothing when
  // it builds none). The latest evaluation's builder is the one asked.
  Node contextMenu(std::function<std::shared_ptr<Menu>()> menu) const;
  Node blendMode(BlendMode mode) const;
  Node onAppear(std::function<void()> action) const;
  Node onDisappear(std::function<void()> action) const;
  // Runs `action` when `value` differs from the value of the previous
  // evaluation (not on the first).
  template <typename T>
  Node onChange(const T& value, std::function<void(const T& oldValue, const T& newValue)> action) const {
    return onChangeErased(
        std::any(value), [](const std::any& a, const std::any& b) { return *std::any_cast<T>(&a) == *std::any_cast<T>(&b); },
        [action](const std::any& o, const std::any& n) { action(*std::any_cast<T>(&o), *std::any_cast<T>(&n)); });
  }
  // Subscribes while the node is in the tree: `subscribe` returns what
  // cancels the subscription.
  Node onReceive(std::function<std::function<void()>()> subscribe) const;
  // Runs `work` on the next turn after the node appears; `cancel` when it goes.
  Node task(std::function<void()> work, std::function<void()> cancel = {}) const;

  // --- Presentation ----------------------------------------------------------
  Node sheet(Binding<bool> isPresented, std::function<Node()> content,
             std::vector<double> detentFractions = {}, SheetStyle style = {}) const;
  // A sheet resting at fixed heights (points), presented in `style`.
  struct FixedSheet {
    std::vector<double> heights;
    UserInterfaceStyle style = UserInterfaceStyle::unspecified;
    // What the sheet shows over stays in view and takes its touches: it is
    // never dimmed, and in a regular-width window the card rests at the
    // window's foot rather than in its middle.
    bool presenterInteractive = false;
    // False: neither a swipe nor a tap beside it dismisses the sheet, only
    // the controls that close it.
    bool interactivelyDismissible = true;
  };
  Node sheet(Binding<bool> isPresented, std::function<Node()> content, FixedSheet fixed) const;
  Node fullScreenCover(Binding<bool> isPresented, std::function<Node()> content) const;
  Node popover(Binding<bool> isPresented, std::function<Node()> content) const;
  // On a phone a popover shows as a sheet unless `adaptation` keeps it a
  // popover (a small card beside this node, as a compact date picker's).
  enum class PopoverAdaptation { sheet, popover };
  Node popover(Binding<bool> isPresented, std::function<Node()> content, PopoverAdaptation adaptation) const;
  Node alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
             std::string message = {}) const;
  // An alert with one text field showing `placeholder` and editing `text`,
  // hiding what is typed when `entry` is secure.
  Node alert(std::string title, Binding<bool> isPresented, std::string placeholder, Binding<std::string> text,
             std::vector<AlertButton> buttons, std::string message = {},
             AlertTextEntry entry = AlertTextEntry::plain) const;
  // A confirmation dialog: the platform's action sheet with the buttons.
  Node confirmationDialog(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
                          std::string message = {}) const;

  // --- Environment, preferences and identity --------------------------------
  template <typename T>
  Node environment(const EnvironmentKey<T>& key, T value) const {
    return environmentErased(key.name, std::any(std::move(value)), detail::anyEquality<T>());
  }
  template <typename T>
  Node environmentObject(std::shared_ptr<T> object) const {
    return environmentErased(std::string("object:") + typeid(T).name(), std::any(std::shared_ptr<T>(std::move(object))),
                             detail::anyEquality<std::shared_ptr<T>>());
  }
  template <typename T>
  Node preference(const PreferenceKey<T>& key, T value) const {
    auto reduce = key.reduce;
    return preferenceErased(key.name, std::any(std::move(value)), [reduce](std::any& v, const std::any& n) {
      reduce(*std::any_cast<T>(&v), *std::any_cast<T>(&n));
    });
  }
  // Runs `action` after a layout pass in which the combined value changed.
  template <typename T>
  Node onPreferenceChange(const PreferenceKey<T>& key, std::function<void(const T&)> action) const {
    return onPreferenceChangeErased(
        key.name, [action](const std::any& v) { action(*std::any_cast<T>(&v)); },
        [](const std::any& a, const std::any& b) { return *std::any_cast<T>(&a) == *std::any_cast<T>(&b); });
  }
  // Draws every button below with `style` (buttons inside its label too).
  Node buttonStyle(std::function<Node(const ButtonStyleConfiguration&)> style) const;
  Node coordinateSpace(std::string name) const;
  Node transition(TransitionKind kind) const;
  // Inserted or removed under an animation (withAnimation, or an implicit
  // animation whose value changed in the same update), the view plays
  // `transition` in or out; removed, it stays on screen until it is out.
  Node transition(const AnyTransition& transition) const;
  Node animation(std::optional<Animation> animation) const;
  // Animates the changes of an update in which `value` differs from the
  // value of the update before, with `animation` (none: no animation).
  // Without a value (the form above), an update that makes or changes the
  // node animates with `animation`, and so does the removal of the node.
  template <typename T>
  Node animation(std::optional<Animation> animation, const T& value) const {
    return animationErased(animation, std::any(value), [](const std::any& a, const std::any& b) {
      return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
    });
  }
  Node id(std::string id) const;
  Node accessibilityLabel(std::string label) const;
  Node accessibilityIdentifier(std::string id) const;
  Node accessibilityHidden(bool hidden = true) const;

  // Erased forms behind the templates above.
  Node onChangeErased(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                      std::function<void(const std::any&, const std::any&)> action) const;
  // `equal` compares two values of the key's type (none: values never
  // compare equal, so what reads them is evaluated again each time).
  Node environmentErased(std::string key, std::any value,
                         std::function<bool(const std::any&, const std::any&)> equal = {}) const;
  Node animationErased(std::optional<Animation> animation, std::any value,
                       std::function<bool(const std::any&, const std::any&)> equal) const;
  Node preferenceErased(std::string key, std::any value,
                        std::function<void(std::any&, const std::any&)> reduce) const;
  Node onPreferenceChangeErased(std::string key, std::function<void(const std::any&)> action,
                                std::function<bool(const std::any&, const std::any&)> equal) const;

 private:
  std::shared_ptr<const NodeImpl> impl_;
};

// What a button style builds from: the button's label and whether a finger
// is down on the button (inside it, not yet lifted or cancelled).
struct ButtonStyleConfiguration {
  Node label;
  bool isPressed = false;
};
using ButtonStyle = std::function<Node(const ButtonStyleConfiguration&)>;

// Where a scroll view stands as it scrolls. Rectangles converted into
// `view` (View::convert) are in the content's coordinates.
struct ScrollGeometry {
  Point contentOffset;
  Size contentSize;
  Size containerSize;  // the scroll view's own size
  // The content inset plus the safe-area insets the scroll view applies.
  EdgeInsets contentInsets;
  const View* view = nullptr;
};

// What a scroll view does beyond scrolling: its scroll targets are the
// children, by explicit id (.id), of the first stack inside its content.
struct ScrollOptions {
  bool showsIndicators = true;
  // The id of the target at the content's leading inset, both ways: set
  // when a scroll comes to rest there (none when no target is there), and
  // scrolled to (animated, once on screen) when set from outside.
  Binding<std::optional<std::string>> position;
  // A drag comes to rest with a target aligned at the leading inset: the
  // next or previous target by the swipe's direction, the nearest when the
  // finger lifts at rest.
  bool viewAligned = false;
  // Room around the content, scrolled with it (the first target rests past
  // the leading margin).
  EdgeInsets contentMargins;
  // Scrolls the view to a target with an anchor (scroll_view_proxy.h).
  std::shared_ptr<ScrollViewProxy> reader;
  // Told the scroll view's geometry after every change of its offset
  // (drags, deceleration, animated and programmatic scrolls); the view in
  // it is only for the call.
  std::function<void(const ScrollGeometry&)> onScroll;
};

// --- Value nodes -----------------------------------------------------------
//
// In their own namespace so that Button, ScrollView and TextField do not hide
// the view classes of the same names: `using namespace zorb::ui::nodes;`.
namespace nodes {

Node EmptyNode();
Node Text(std::string text);
Node Text(AttributedString text);
Node ImageNode(Image image);
Node ColorNode(Color color);
Node Rectangle();
Node RoundedRectangle(double cornerRadius, bool continuous = false);
Node Capsule();
Node Circle();
Node Ellipse();
Node ShapeNode(ShapeSpec shape);
// A shape of `path` as it stands (see ShapeSpec::path), trimmed.
Node PathShape(std::shared_ptr<const Path> path, double trimFrom = 0, double trimTo = 1);
Node Spacer(std::optional<double> minLength = std::nullopt);
Node Divider();

struct HStackOptions {
  VerticalAlignment alignment = VerticalAlignment::center;
  std::optional<double> spacing;
};
struct VStackOptions {
  HorizontalAlignment alignment = HorizontalAlignment::center;
  std::optional<double> spacing;
};
Node HStack(HStackOptions options, std::vector<Node> children);
Node HStack(std::vector<Node> children);
Node VStack(VStackOptions options, std::vector<Node> children);
Node VStack(std::vector<Node> children);
Node ZStack(Alignment alignment, std::vector<Node> children);
Node ZStack(std::vector<Node> children);
Node Group(std::vector<Node> children);

Node ScrollView(ScrollAxis axis, Node content, bool showsIndicators = true);
Node ScrollView(Node content);
Node ScrollView(ScrollAxis axis, Node content, ScrollOptions options);

// One child per element, each identified by `id(element)`.
template <typename T>
std::vector<Node> ForEach(const std::vector<T>& items, std::function<std::string(const T&)> id,
                          std::function<Node(const T&)> content) {
  std::vector<Node> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(content(item).id(id(item)));
  return out;
}

Node Button(std::string title, std::function<void()> action);
Node Button(Node label, std::function<void()> action);
// `onPressingChanged` hears every change of the pressed state (true when a
// finger goes down, false when it is lifted, cancelled or dragged away);
// `action` runs once per completed press and on activation without touch.
Node Button(Node label, std::function<void()> action, std::function<void(bool isPressed)> onPressingChanged);
Node Toggle(std::string title, Binding<bool> isOn);
Node TextField(std::string placeholder, Binding<std::string> text, bool multiline = false);
// Indeterminate when `value` is empty; otherwise a bar from 0 to `total`.
Node ProgressView(std::optional<double> value = std::nullopt, double total = 1);
Node GeometryReader(std::function<Node(const GeometryProxy&)> content);
Node LayoutNode(std::shared_ptr<CustomLayout> layout, std::vector<Node> children);
// A view of the retained tree inside a declarative tree: `make` once,
// `update` on every evaluation.
Node Hosted(std::function<std::shared_ptr<View>()> make,
            std::function<void(View&)> update = {});
// The same, sized like a view of the platform's representable kind:
// `sizeThatFits` answers for each proposal (an absent axis asks for the
// view's ideal length); answering nothing keeps the default sizing. An
// answer is kept from one layout pass to the next while the node stays the
// same, the view keeps the bounds the answer left and asks for no layout: a
// view whose size changes on its own calls invalidateIntrinsicContentSize().
Node Hosted(std::function<std::shared_ptr<View>()> make, std::function<void(View&)> update,
            std::function<std::optional<Size>(const ProposedSize&, View&)> sizeThatFits);
// A component: its body is evaluated by the host with a build context that
// gives it state, environment and observed objects.
Node Component(std::function<Node(BuildContext&)> body);

}  // namespace nodes

// What content calls to close the presentation it is shown in: a hosting
// controller's content dismisses the controller (a declarative sheet's, its
// binding turning false with it); a no-op outside any hosting controller.
// A presenter of its own sets the key for what it holds (a closer value
// wins).
EnvironmentKey<std::function<void()>> presentationDismiss();

// Runs `body` so that state changes made in it animate with `animation`.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
// The animation of the change being made, if any (read by hosts).
std::optional<Animation> currentTransactionAnimation();

}  // namespace zorb::ui
