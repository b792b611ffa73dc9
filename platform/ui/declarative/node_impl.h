// NodeImpl: the data behind a Node, and the small types the host's layout
// speaks (proposals, subviews of custom layouts, geometry proxies, the build
// context of components). Internal to the declarative layer and its host;
// callers use the functions of node.h.
//
// Values; built on any thread, read on the main loop.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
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
  // The reader's frame in `space` (global: the window's coordinates, or
  // the host view's while it is in no window).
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
  // The hosting view the component is drawn in.
  HostingView& hostView() const { return host_; }
  // The component's own view, whose ancestors carry the opacity, hiding
  // and clipping of the modifiers around it; null at its first evaluation,
  // before the view is made.
  View* view() const;

 private:
  std::shared_ptr<StateSlot> stateSlot(const std::function<std::any()>& initial);
  const std::any* environmentValue(const std::string& key) const;
  Element& element_;
  HostingView& host_;
  std::size_t nextSlot_ = 0;
};

enum class NodeKind : std::uint8_t {
  empty, text, image, color, shape, spacer, divider, stack, group, scroll, button, toggle,
  textField, progress, geometry, customLayout, hosted, component, modifier,
};
enum class StackKind : std::uint8_t { horizontal, vertical, depth };

// The environment value that carries a ButtonStyle.
inline constexpr const char* kButtonStyleEnvironmentKey = "buttonStyle";

// The modifiers: one value type each, holding what its Node method was
// given (scale, rotation and transform effects share Transform; sheets,
// covers and popovers share Presentation). In their own namespace so that
// Font, Gesture or Animation name the modifier there and the value type
// outside it.
namespace modifiers {

// --- Layout
struct Padding {
  EdgeInsets insets;
};
// A fixed frame: an absent axis is the child's own length.
struct Frame {
  std::optional<double> width, height;
  Alignment alignment;
};
// A flexible frame: the proposal clamped between the bounds.
struct FlexFrame {
  std::optional<double> minWidth, idealWidth, maxWidth, minHeight, idealHeight, maxHeight;
  Alignment alignment;
};
// Each true axis is offered the child's ideal length whatever the proposal.
struct FixedSize {
  bool horizontal = true, vertical = true;
};
struct LayoutPriority {
  double priority = 0;
};
struct Offset {
  double x = 0, y = 0;
};
// Width over height; none is the child's ideal ratio. Fill grows to cover
// the proposal instead of fitting inside it.
struct AspectRatio {
  std::optional<double> ratio;
  bool fill = false;
};
struct IgnoresSafeArea {
  EdgeSet edges = Edge::all;
  SafeAreaRegions regions = SafeAreaRegion::all;
};
// `content` sits along `edge` (top or bottom), `spacing` away from the child.
struct SafeAreaInset {
  EdgeSet edge;
  std::shared_ptr<const NodeImpl> content;
  double spacing = 0;
};
// Images stretch to their proposal.
struct Resizable {};

// --- Drawing
struct Background {
  std::shared_ptr<const NodeImpl> content;
  Alignment alignment;
};
struct Overlay {
  std::shared_ptr<const NodeImpl> content;
  Alignment alignment;
};
// The content's alpha masks the child; it fills the child's bounds.
struct Mask {
  std::shared_ptr<const NodeImpl> content;
};
struct ForegroundColor {
  Color color;
};
struct ShapeFill {
  Color color;
};
// A width alone (`style` empty) or a full stroke style of that width.
struct ShapeStroke {
  Color color;
  double lineWidth = 1;
  std::optional<StrokeStyle> style;
};
struct Font {
  ui::Font font;
};
struct FontWeight {
  ui::FontWeight weight = ui::FontWeight::regular;
};
struct LineLimit {
  int lines = 0;
};
struct MultilineTextAlignment {
  TextAlignment alignment = TextAlignment::natural;
};
struct TruncationMode {
  LineBreakMode mode = LineBreakMode::byTruncatingTail;
};
struct Opacity {
  double opacity = 1;
};
// Scale, rotation and free transform effects: the view is projected by
// `transform` about `anchor`; layout is unchanged.
struct Transform {
  AffineTransform transform;
  UnitPoint anchor = UnitPoint::center();
};
struct ClipShape {
  ShapeSpec shape;
};
struct Shadow {
  Color color;
  double radius = 0, x = 0, y = 0;
};
struct Blur {
  double radius = 0;
};
// Turns every colour's hue by `radians` (the platform's hue-rotation
// matrix), on what the child draws flattened into one bitmap.
struct HueRotation {
  double radians = 0;
};
// Flattens the child into one bitmap before it is drawn, so the modifiers
// outside apply to that bitmap once.
struct DrawingGroup {};
struct Hidden {};
struct ContentTransition {
  ui::ContentTransition transition = ui::ContentTransition::identity;
};
struct SymbolEffect {
  ui::SymbolEffect effect;
  bool isActive = true;
};
struct Tint {
  Color color;
};
struct BlendMode {
  ui::BlendMode mode = ui::BlendMode::normal;
};
// The drawing order among siblings: higher draws above (and takes touches
// first); equal values keep the order of the children.
struct ZIndex {
  double value = 0;
};

// --- Events
struct ContentShape {
  ShapeSpec shape;
};
struct AllowsHitTesting {
  bool enabled = true;
};
struct Disabled {
  bool disabled = true;
};
struct Gesture {
  ui::Gesture gesture;
};
struct ContextMenu {
  std::function<std::shared_ptr<Menu>()> menu;
};
struct OnAppear {
  std::function<void()> action;
};
struct OnDisappear {
  std::function<void()> action;
};
// `action(old, new)` when `value` is not `equal` to the last evaluation's.
struct OnChange {
  std::any value;
  std::function<bool(const std::any&, const std::any&)> equal;
  std::function<void(const std::any&, const std::any&)> action;
};
// `subscribe` returns what cancels the subscription.
struct OnReceive {
  std::function<std::function<void()>()> subscribe;
};
struct Task {
  std::function<void()> work, cancel;
};

// --- Presentation
// A sheet (with its detents as fractions of the height; none for the
// default), a full-screen cover or a popover of what `content` builds.
struct Presentation {
  enum class Style { sheet, fullScreenCover, popover };
  Style style = Style::sheet;
  Binding<bool> isPresented;
  std::function<Node()> content;
  std::vector<double> detents;
  SheetStyle sheetStyle;
  // A fixed sheet's heights in points and look.
  std::optional<Node::FixedSheet> fixed;
  // A popover that stays a popover on phones instead of becoming a sheet.
  bool keepsPopoverOnPhones = false;
};
struct Alert {
  std::string title;
  Binding<bool> isPresented;
  std::vector<AlertButton> buttons;
  std::string message;
  // Text fields: placeholder, the text they edit, and whether they hide it.
  struct TextField {
    std::string placeholder;
    Binding<std::string> text;
    bool secure = false;
  };
  std::vector<TextField> textFields;
  // A confirmation dialog (an action sheet) rather than an alert.
  bool actionSheet = false;
};

// --- Environment, preferences and identity
struct Environment {
  std::string key;
  std::any value;
  // Compares two values of the key's type; empty when the type has no ==.
  std::function<bool(const std::any&, const std::any&)> equal;
};
struct Preference {
  std::string key;
  std::any value;
  std::function<void(std::any&, const std::any&)> reduce;
};
struct OnPreferenceChange {
  std::string key;
  std::function<void(const std::any&)> action;
  std::function<bool(const std::any&, const std::any&)> equal;
};
struct CoordinateSpace {
  std::string name;
};
struct Transition {
  AnyTransition transition;
};
// Sets the environment's animation (none turns animation off below); with
// a value, animates the updates in which the value changes.
struct Animation {
  std::optional<ui::Animation> animation;
  std::any value;  // empty: no value to watch
  std::function<bool(const std::any&, const std::any&)> equal;
};
struct Id {
  std::string id;
};
// Each accessibility method sets one of these; the others stay empty.
struct Accessibility {
  std::string label;
  std::string identifier;
  bool hidden = false;
};

}  // namespace modifiers

// A modifier value held out of line, for the large ones most trees never
// use (gestures, presentations, alerts, preferences...): every Modifier
// stays as small as the common ones, small enough to lie in its node
// (see NodeImpl). Copies copy the value.
template <typename M>
class ModifierBox {
 public:
  explicit ModifierBox(M value) : value_(std::make_unique<M>(std::move(value))) {}
  ModifierBox(const ModifierBox& other) : value_(std::make_unique<M>(*other.value_)) {}
  ModifierBox(ModifierBox&&) noexcept = default;
  ModifierBox& operator=(const ModifierBox& other) {
    value_ = std::make_unique<M>(*other.value_);
    return *this;
  }
  ModifierBox& operator=(ModifierBox&&) noexcept = default;
  const M& get() const { return *value_; }

 private:
  std::unique_ptr<M> value_;
};

namespace modifiers {

// The modifiers in the order of their indices.
template <typename... M>
struct List {
  static constexpr std::size_t size = sizeof...(M);
  // The position of `T` in the list; `size` when it is none of them.
  template <typename T>
  static constexpr std::size_t indexOf() {
    constexpr bool same[] = {std::is_same_v<T, M>...};
    for (std::size_t i = 0; i < size; ++i) {
      if (same[i]) return i;
    }
    return size;
  }
  template <template <typename> class Stored>
  using Variant = std::variant<Stored<M>...>;
};

using All = List<
    modifiers::Padding, modifiers::Frame, modifiers::FlexFrame, modifiers::FixedSize, modifiers::LayoutPriority,
    modifiers::Offset, modifiers::AspectRatio, modifiers::IgnoresSafeArea, modifiers::SafeAreaInset,
    modifiers::Resizable, modifiers::Background, modifiers::Overlay, modifiers::Mask, modifiers::ForegroundColor,
    modifiers::ShapeFill, modifiers::ShapeStroke, modifiers::Font, modifiers::FontWeight, modifiers::LineLimit,
    modifiers::MultilineTextAlignment, modifiers::TruncationMode, modifiers::Opacity, modifiers::Transform,
    modifiers::ClipShape, modifiers::Shadow, modifiers::Blur, modifiers::Hidden, modifiers::Tint,
    modifiers::ContentTransition, modifiers::SymbolEffect,
    modifiers::BlendMode, modifiers::ContentShape, modifiers::AllowsHitTesting, modifiers::Disabled, modifiers::Gesture,
    modifiers::ContextMenu, modifiers::OnAppear, modifiers::OnDisappear, modifiers::OnChange, modifiers::OnReceive,
    modifiers::Task, modifiers::Presentation, modifiers::Alert, modifiers::Environment, modifiers::Preference,
    modifiers::OnPreferenceChange, modifiers::CoordinateSpace, modifiers::Transition, modifiers::Animation,
    modifiers::Id, modifiers::Accessibility, modifiers::HueRotation, modifiers::DrawingGroup, modifiers::ZIndex>;

// A modifier of at most this many bytes is held in place, a larger one in a
// ModifierBox: the largest common ones (fonts, colours, transforms) fit.
inline constexpr std::size_t kInlineBytes = 64;
template <typename M>
inline constexpr bool kBoxed = sizeof(M) > kInlineBytes;
template <typename M>
using Stored = std::conditional_t<kBoxed<M>, ModifierBox<M>, M>;

}  // namespace modifiers

// One modifier, of any of the kinds above. Read through getIf and visit,
// which hand out the modifier's own type whether it is boxed or not; the
// storage stays private so that no visitor can be handed a box by mistake.
class Modifier {
 public:
  // The position of modifier `M` among the kinds (modifiers::All).
  template <typename M>
  static constexpr std::uint8_t indexOf() {
    constexpr std::size_t i = modifiers::All::indexOf<M>();
    static_assert(i < modifiers::All::size, "not a modifier");
    return static_cast<std::uint8_t>(i);
  }

  template <typename M>
    requires(modifiers::All::indexOf<M>() < modifiers::All::size)
  Modifier(M value)  // NOLINT: implicit, as a modifier value is one
      : value_(std::in_place_index<indexOf<M>()>, modifiers::Stored<M>(std::move(value))) {}

  std::uint8_t index() const { return static_cast<std::uint8_t>(value_.index()); }
  template <typename M>
  bool holds() const {
    return value_.index() == indexOf<M>();
  }
  // The modifier as `M`; null when it is another.
  template <typename M>
  const M* getIf() const {
    const auto* stored = std::get_if<indexOf<M>()>(&value_);
    if constexpr (modifiers::kBoxed<M>) {
      return stored ? &stored->get() : nullptr;
    } else {
      return stored;
    }
  }
  // Calls `visitor` with the modifier as its own type.
  template <typename Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit([&](const auto& stored) -> decltype(auto) { return visitor(unboxed(stored)); }, value_);
  }

 private:
  template <typename M>
  static const M& unboxed(const M& m) {
    return m;
  }
  template <typename M>
  static const M& unboxed(const ModifierBox<M>& box) {
    return box.get();
  }
  modifiers::All::Variant<modifiers::Stored> value_;
};
// A modifier lies in its node, in the room its other contents take there:
// it must not make every node larger.
static_assert(sizeof(Modifier) <= 72);

// The node drawn beside a modifier's child (background, overlay, mask or
// inset content); null for other modifiers.
const std::shared_ptr<const NodeImpl>* secondaryContent(const Modifier& m);

// What images, controls, text fields, scroll views, progress views,
// geometry readers, custom layouts and hosted views carry, kept apart from
// NodeImpl: a tree is mostly stacks, texts, shapes and modifiers, and each
// of its nodes is written when made, read when evaluated and read again
// when freed, so every line a node spans is paid for three times a round.
struct NodeDetails {
  Image image;
  std::function<void()> action;
  std::function<void(bool)> pressing;  // buttons
  Binding<bool> boolBinding;
  Binding<std::string> stringBinding;
  std::string title;
  bool multiline = false;
  bool showsIndicators = true;
  std::shared_ptr<const ScrollOptions> scrollOptions;  // scroll views with targets or margins
  std::optional<double> progressValue;
  double progressTotal = 1;
  std::function<Node(const GeometryProxy&)> geometry;
  std::shared_ptr<CustomLayout> layout;
  std::function<std::shared_ptr<View>()> make;
  std::function<void(View&)> update;
  std::function<std::optional<Size>(const ProposedSize&, View&)> sizeThatFits;
};

// The position of modifier `M` among the kinds of Modifier.
template <typename M>
constexpr std::uint8_t modifierIndexOf() {
  return Modifier::indexOf<M>();
}

// The children of a stack, a group, a scroll view, a button, a toggle or a
// custom layout, and a stack's spacing.
struct NodeChildren {
  std::vector<Node> nodes;
  std::optional<double> spacing;
};

// A shape as a node holds it: the kind and corners of the common shapes in
// place, a shape with an outline, a path or a trim in a block of its own.
struct NodeShape {
  ShapeKind kind = ShapeKind::rectangle;
  bool continuous = false;
  double cornerRadius = 0;
  std::shared_ptr<const ShapeSpec> custom;
};

// A spacer's least length.
struct NodeSpacer {
  std::optional<double> minLength;
};

// A node is written when the caller makes its tree, read when the host
// evaluates it and read again when freed, in a tree that may be larger than
// the caches: what it holds lies in one block of a few lines (a plain text
// as its UTF-8 string, a modifier, a shape's kind, a stack's children in
// one list), with the rarer kinds' values in NodeDetails.
struct NodeImpl {
  static constexpr std::uint8_t kNoModifier = 0xff;
  static_assert(modifiers::All::size < kNoModifier);

  NodeKind kind = NodeKind::empty;
  // Which modifier mod() holds (its index in Modifier), beside the kind:
  // asking a node which modifier it is reads its first line alone.
  std::uint8_t modIndex = kNoModifier;
  StackKind stack = StackKind::vertical;
  ScrollAxis axis = ScrollAxis::vertical;
  Alignment alignment;
  std::shared_ptr<const NodeImpl> child;  // modifiers

 private:
  // What the node holds by its kind (see the accessors below), with the
  // index telling which at its end: after the kind and the child, so that
  // what a pass reads of a node, which every evaluation asks for its
  // modifier, lies in its first two lines. One of them at a time: a node
  // holds room for the largest alone, and makes and frees only the one it
  // has.
  std::variant<std::monostate, Modifier, std::string, AttributedString, Color, NodeShape, NodeChildren, NodeSpacer,
               std::function<Node(BuildContext&)>>
      content_;

 public:
  // The modifier of a modifier node; null for other nodes.
  const Modifier* mod() const { return std::get_if<Modifier>(&content_); }
  // The modifier of a modifier node as `M`; null for other nodes and other
  // modifiers.
  template <typename M>
  const M* modifierAs() const {
    return modIndex == modifierIndexOf<M>() ? mod()->getIf<M>() : nullptr;
  }
  void setModifier(Modifier m) {
    modIndex = m.index();
    content_ = std::move(m);
  }

  // A text node's text: plain (as it was given, UTF-8) or attributed; null
  // for the other form and for other nodes.
  const std::string* plainText() const { return std::get_if<std::string>(&content_); }
  const AttributedString* attributedText() const { return std::get_if<AttributedString>(&content_); }
  // The text as an attributed string, either form (a plain one as one run
  // without attributes); empty for other nodes.
  AttributedString text() const;
  void setText(std::string text) { content_ = std::move(text); }
  void setText(AttributedString text) { content_ = std::move(text); }

  // What a colour, a shape or a component holds; the empty value for a
  // node of another kind.
  const Color& color() const;
  ShapeSpec shape() const;
  const std::function<Node(BuildContext&)>& body() const;
  void setColor(Color color) { content_ = std::move(color); }
  void setShape(ShapeSpec shape);
  void setBody(std::function<Node(BuildContext&)> body) { content_ = std::move(body); }

  // The children (none for a node without any) and a stack's spacing.
  const std::vector<Node>& children() const;
  std::optional<double> spacing() const;
  void setChildren(std::vector<Node> children, std::optional<double> spacing = std::nullopt) {
    content_ = NodeChildren{std::move(children), spacing};
  }
  // A spacer's least length.
  std::optional<double> length() const;
  void setLength(std::optional<double> minLength) { content_ = NodeSpacer{minLength}; }

  // What only the rarer kinds carry; the shared empty details for a node
  // without any.
  const NodeDetails& details() const { return details_ ? *details_ : emptyDetails(); }
  // The details to fill in while the node is made, made on first use.
  NodeDetails& detailsToSet() {
    if (!details_) details_ = std::make_unique<NodeDetails>();
    return *details_;
  }

 private:
  static const NodeDetails& emptyDetails();
  std::unique_ptr<NodeDetails> details_;
};
// With the count that shares it and the heap's header, a node takes two
// lines and a quarter.
static_assert(sizeof(NodeImpl) <= 120);

}  // namespace zorb::ui
