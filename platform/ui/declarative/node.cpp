/*
 * Builds trees of immutable nodes. The factories fill a NodeImpl and then freeze it behind a
 * shared pointer to const, and a modifier method leaves its node alone and returns a new one
 * wrapped around it, so the modifier called last is outermost. A NodeImpl keeps its main content
 * in one variant, and the accessors answer an empty value when it holds something else. Callbacks
 * and content builders are stored here, not run. The one piece of changing state is the current
 * animation, which withAnimation() sets for the length of its body.
 */
#include "platform/ui/declarative/node.h"

#include <algorithm>

#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/text_environment.h"

namespace zorb::ui {

namespace {

// One shared instance serves default-constructed nodes, so an empty node costs no allocation.
std::shared_ptr<const NodeImpl> emptyImpl() {
  static const auto empty = std::make_shared<const NodeImpl>();
  return empty;
}

// The last step of a factory: from here on the impl is reachable through a pointer to const only,
// so content and details have to be set before this call.
Node makeNode(NodeImpl impl) { return Node(std::make_shared<const NodeImpl>(std::move(impl))); }

NodeImpl kind(NodeKind k) {
  NodeImpl impl;
  impl.kind = k;
  return impl;
}

// The animation in force while a withAnimation() body runs, and empty outside of one. It is plain
// shared state without a lock, so writers and readers belong on the same thread.
std::optional<Animation> gTransaction;

// Every modifier wraps its node in a new one that holds it as its child.
Node modify(const std::shared_ptr<const NodeImpl>& child, Modifier modifier) {
  // Created as non-const so that the modifier can still be set; returning it as a Node turns it
  // into a pointer to const. The child is shared, not copied, so one node can sit under several
  // wrappers.
  auto impl = std::make_shared<NodeImpl>();
  impl->kind = NodeKind::modifier;
  impl->child = child;
  impl->setModifier(std::move(modifier));
  return Node(std::move(impl));
}

}  // namespace

// A default node points at the shared empty impl instead of null, so modifiers can wrap it like
// any other node.
Node::Node() : impl_(emptyImpl()) {}

// Returned by reference, hence the static: a local object would be gone before the caller could
// read it. The fallbacks in color(), children() and body() are static for the same reason.
const NodeDetails& NodeImpl::emptyDetails() {
  static const NodeDetails empty;
  return empty;
}

// A plain string is turned into an attributed one on each call, so the result is a fresh value and
// not a reference into the node. Content that is no text gives an empty string.
AttributedString NodeImpl::text() const {
  if (const auto* plain = plainText()) return AttributedString(*plain);
  if (const auto* attributed = attributedText()) return *attributed;
  return {};
}

const Color& NodeImpl::color() const {
  static const Color empty;
  const auto* c = std::get_if<Color>(&content_);
  return c ? *c : empty;
}

// Rebuilds a full spec from the compact form that setShape() stored. Where a custom spec exists it
// is returned whole, since the compact fields cannot hold an outline, a path or a trim.
ShapeSpec NodeImpl::shape() const {
  const auto* s = std::get_if<NodeShape>(&content_);
  if (!s) return {};
  if (s->custom) return *s->custom;
  ShapeSpec spec;
  spec.kind = s->kind;
  spec.cornerRadius = s->cornerRadius;
  spec.continuous = s->continuous;
  return spec;
}

// Keeps common shapes small: a rounded rectangle fits in the inline fields, while a shape with an
// outline, a path or a trim other than 0 to 1 also gets a shared full spec. The inline fields are
// copied first, because the spec may be moved from afterwards.
void NodeImpl::setShape(ShapeSpec shape) {
  NodeShape s{.kind = shape.kind, .continuous = shape.continuous, .cornerRadius = shape.cornerRadius, .custom = {}};
  if (shape.outline || shape.path || shape.trimFrom != 0 || shape.trimTo != 1) {
    s.custom = std::make_shared<const ShapeSpec>(std::move(shape));
  }
  content_ = std::move(s);
}

// The reference points into this node when it has children, so it must not outlive the node. Kinds
// with other content, such as text or a component, answer an empty list.
const std::vector<Node>& NodeImpl::children() const {
  static const std::vector<Node> none;
  const auto* c = std::get_if<NodeChildren>(&content_);
  return c ? c->nodes : none;
}

// Absent has two sources that a caller cannot tell apart here: the node holds no children at all,
// or its creator gave no spacing.
std::optional<double> NodeImpl::spacing() const {
  const auto* c = std::get_if<NodeChildren>(&content_);
  return c ? c->spacing : std::nullopt;
}

// Filled by Spacer() only; absent both for other kinds and for a spacer without a minimum.
std::optional<double> NodeImpl::length() const {
  const auto* s = std::get_if<NodeSpacer>(&content_);
  return s ? s->minLength : std::nullopt;
}

// An empty function for nodes that are no component, so test it before calling: invoking an empty
// std::function throws.
const std::function<Node(BuildContext&)>& NodeImpl::body() const {
  static const std::function<Node(BuildContext&)> empty;
  const auto* b = std::get_if<std::function<Node(BuildContext&)>>(&content_);
  return b ? *b : empty;
}

// Finds the second subtree that these modifiers carry beside the wrapped child, which a walk along
// `child` alone would miss. The result points into `m` and is valid only as long as `m` is; null
// means there is no such subtree. Presentations are not covered, as they hold a function that
// makes their content and not a node.
const std::shared_ptr<const NodeImpl>* secondaryContent(const Modifier& m) {
  if (auto* b = m.getIf<modifiers::Background>()) return &b->content;
  if (auto* o = m.getIf<modifiers::Overlay>()) return &o->content;
  if (auto* k = m.getIf<modifiers::Mask>()) return &k->content;
  if (auto* i = m.getIf<modifiers::SafeAreaInset>()) return &i->content;
  return nullptr;
}

Node Node::padding(std::optional<double> length) const { return padding(Edge::all, length); }

// Edges outside the set get 0, not the default. For example, horizontal edges with 16 give leading
// and trailing 16, top and bottom 0; without a length the chosen edges get kPadding.
Node Node::padding(EdgeSet edges, std::optional<double> length) const {
  const double l = length.value_or(metrics::kPadding);
  EdgeInsets e{(edges & Edge::top) ? l : 0, (edges & Edge::leading) ? l : 0,
               (edges & Edge::bottom) ? l : 0, (edges & Edge::trailing) ? l : 0};
  return padding(e);
}

Node Node::padding(const EdgeInsets& insets) const { return modify(impl_, modifiers::Padding{insets}); }

Node Node::frame(std::optional<double> width, std::optional<double> height, Alignment a) const {
  return modify(impl_, modifiers::Frame{.width = width, .height = height, .alignment = a});
}

// The six lengths share one type, so position alone tells them apart: minimum, ideal and maximum
// width, then the same for height. A swapped pair still compiles.
Node Node::frame(std::optional<double> minW, std::optional<double> idealW, std::optional<double> maxW,
                 std::optional<double> minH, std::optional<double> idealH, std::optional<double> maxH,
                 Alignment a) const {
  return modify(impl_, modifiers::FlexFrame{.minWidth = minW, .idealWidth = idealW, .maxWidth = maxW,
                                            .minHeight = minH, .idealHeight = idealH, .maxHeight = maxH,
                                            .alignment = a});
}

// Fills the third slot of the flexible frame and leaves the other five absent, so maxWidth(320)
// sets no minimum, no ideal and nothing about the height.
Node Node::maxWidth(double w, Alignment a) const {
  return frame(std::nullopt, std::nullopt, w, std::nullopt, std::nullopt, std::nullopt, a);
}

Node Node::fixedSize(bool h, bool v) const {
  return modify(impl_, modifiers::FixedSize{.horizontal = h, .vertical = v});
}
Node Node::layoutPriority(double p) const { return modify(impl_, modifiers::LayoutPriority{p}); }
Node Node::offset(double x, double y) const { return modify(impl_, modifiers::Offset{.x = x, .y = y}); }
Node Node::aspectRatio(std::optional<double> ratio, bool fill) const {
  return modify(impl_, modifiers::AspectRatio{.ratio = ratio, .fill = fill});
}
// Leaves the regions at the modifier's own default; the overload below sets them explicitly.
Node Node::ignoresSafeArea(EdgeSet edges) const { return modify(impl_, modifiers::IgnoresSafeArea{edges}); }
Node Node::ignoresSafeArea(SafeAreaRegions regions, EdgeSet edges) const {
  return modify(impl_, modifiers::IgnoresSafeArea{.edges = edges, .regions = regions});
}
// Holds the content's impl by shared pointer, as background, overlay and mask do, so the subtree
// is shared with the caller's node and not duplicated.
Node Node::safeAreaInset(EdgeSet edge, Node content, double spacing) const {
  return modify(impl_, modifiers::SafeAreaInset{.edge = edge, .content = content.shared(), .spacing = spacing});
}
Node Node::resizable() const { return modify(impl_, modifiers::Resizable{}); }

Node Node::background(Node content, Alignment a) const {
  return modify(impl_, modifiers::Background{.content = content.shared(), .alignment = a});
}
// A colour becomes a colour node first, so both background forms end in the same modifier.
Node Node::background(Color color) const { return background(nodes::ColorNode(std::move(color))); }
Node Node::overlay(Node content, Alignment a) const {
  return modify(impl_, modifiers::Overlay{.content = content.shared(), .alignment = a});
}
Node Node::foregroundColor(Color c) const { return modify(impl_, modifiers::ForegroundColor{std::move(c)}); }
Node Node::fill(Color c) const { return modify(impl_, modifiers::ShapeFill{std::move(c)}); }
// The style stays absent here, while the overload below stores the style and repeats its width in
// lineWidth. Reading lineWidth therefore works for both forms.
Node Node::stroke(Color c, double w) const {
  return modify(impl_, modifiers::ShapeStroke{.color = std::move(c), .lineWidth = w, .style = std::nullopt});
}
Node Node::stroke(Color color, const StrokeStyle& style) const {
  return modify(impl_, modifiers::ShapeStroke{.color = std::move(color), .lineWidth = style.lineWidth, .style = style});
}
Node Node::font(Font f) const { return modify(impl_, modifiers::Font{std::move(f)}); }
Node Node::fontWeight(FontWeight w) const { return modify(impl_, modifiers::FontWeight{w}); }
Node Node::lineLimit(int lines) const { return modify(impl_, modifiers::LineLimit{lines}); }
// Travels as an environment value, not as a modifier of its own, and is clamped before it is
// stored: 1.5 becomes 1 and -0.2 becomes 0.
Node Node::minimumScaleFactor(double factor) const {
  return environment(minimumScaleFactorKey(), std::clamp(factor, 0.0, 1.0));
}
Node Node::lineSpacing(double spacing) const { return environment(lineSpacingKey(), spacing); }
Node Node::multilineTextAlignment(TextAlignment a) const {
  return modify(impl_, modifiers::MultilineTextAlignment{a});
}
Node Node::truncationMode(LineBreakMode mode) const { return modify(impl_, modifiers::TruncationMode{mode}); }
Node Node::opacity(double o) const { return modify(impl_, modifiers::Opacity{o}); }
Node Node::zIndex(double value) const { return modify(impl_, modifiers::ZIndex{value}); }
Node Node::scaleEffect(double s, UnitPoint anchor) const { return scaleEffect(s, s, anchor); }
// Scaling, rotation and free transforms all become one modifier, a matrix with an anchor, so a
// reader has a single case to handle and cannot tell which method made it.
Node Node::scaleEffect(double sx, double sy, UnitPoint anchor) const {
  return modify(impl_, modifiers::Transform{.transform = AffineTransform::scale(sx, sy), .anchor = anchor});
}
Node Node::rotationEffect(double radians, UnitPoint anchor) const {
  return modify(impl_, modifiers::Transform{.transform = AffineTransform::rotation(radians), .anchor = anchor});
}
// Pinned to the top leading corner, so the matrix acts from the node's own origin; the scale and
// rotation methods let the caller choose the anchor instead.
Node Node::transformEffect(const AffineTransform& transform) const {
  return modify(impl_, modifiers::Transform{.transform = transform, .anchor = UnitPoint::topLeading()});
}
Node Node::clipShape(ShapeSpec shape) const { return modify(impl_, modifiers::ClipShape{std::move(shape)}); }
// Clips to a default ShapeSpec, the same one Rectangle() draws, so changing that default would
// change both.
Node Node::clipped() const { return clipShape(ShapeSpec{}); }
// Rounds by clipping: the result is a clip modifier around the node, and the node's own shape, if
// it has one, is untouched.
Node Node::cornerRadius(double r) const {
  ShapeSpec s;
  s.kind = ShapeKind::roundedRectangle;
  s.cornerRadius = r;
  return clipShape(s);
}
Node Node::mask(Node content) const { return modify(impl_, modifiers::Mask{content.shared()}); }
Node Node::shadow(Color c, double radius, double x, double y) const {
  return modify(impl_, modifiers::Shadow{.color = std::move(c), .radius = radius, .x = x, .y = y});
}
Node Node::blur(double radius) const { return modify(impl_, modifiers::Blur{radius}); }
Node Node::hueRotation(double radians) const { return modify(impl_, modifiers::HueRotation{radians}); }
Node Node::drawingGroup() const { return modify(impl_, modifiers::DrawingGroup{}); }
Node Node::hidden() const { return modify(impl_, modifiers::Hidden{}); }
Node Node::contentTransition(ContentTransition t) const { return modify(impl_, modifiers::ContentTransition{t}); }
Node Node::symbolEffect(SymbolEffect effect, bool isActive) const {
  return modify(impl_, modifiers::SymbolEffect{effect, isActive});
}
Node Node::tint(Color c) const { return modify(impl_, modifiers::Tint{std::move(c)}); }

// Turns the spec into an outline inside `r` shrunk by `inset` on each side. With a 100 by 40 rect
// at the origin and an inset of 2, the shape gets 96 by 36 starting at (2, 2).
Path ShapeSpec::pathIn(const Rect& r, double inset) const {
  const ShapeSpec& s = *this;
  Rect b = r.insetBy(inset, inset);
  // An inset too large for the rect leaves nothing to outline, so the path is empty.
  if (b.isNull()) return {};
  switch (s.kind) {
    case ShapeKind::rectangle: return Path::rect(b);
    case ShapeKind::roundedRectangle:
      // The radius shrinks with the inset so that the inner curve stays concentric with the outer
      // one: radius 12 with inset 2 gives 10. The max stops it at 0 once the inset exceeds the
      // radius.
      return Path::roundedRect(b, std::max(0.0, s.cornerRadius - inset),
                               s.continuous ? CornerStyle::continuous : CornerStyle::circular);
    case ShapeKind::capsule: return Path::capsule(b);
    case ShapeKind::circle: {
      // The shorter side sets the diameter and the circle is centred on the longer one. In a 96 by
      // 36 rect at (2, 2), d is 36 and the circle starts at x 32, y 2.
      double d = std::min(b.width(), b.height());
      return Path::ellipse({b.midX() - d / 2, b.midY() - d / 2, d, d});
    }
    case ShapeKind::ellipse: return Path::ellipse(b);
    case ShapeKind::custom: {
      // A ready path takes precedence over an outline and keeps its own coordinates: neither the
      // rect's origin nor the inset moves it. The trim applies in this branch only.
      if (s.path) return s.path->trimmed(s.trimFrom, s.trimTo);
      Path p;
      // A custom shape with neither path nor outline falls back to the plain rectangle.
      if (!s.outline) return Path::rect(b);
      // The outline is asked for the inset size, and its points are relative to the inset rect's
      // corner: with that rect at (2, 2), a point (0, 0) lands on (2, 2).
      auto points = s.outline(b.width(), b.height());
      for (std::size_t i = 0; i < points.size(); ++i) {
        Point q{b.minX() + points[i].first, b.minY() + points[i].second};
        if (i == 0) {
          p.moveTo(q);
        } else {
          p.addLineTo(q);
        }
      }
      p.closeSubpath();
      return p;
    }
  }
  // Reached only when `kind` holds a value outside the enumerators, since each case above returns.
  return Path::rect(b);
}

Node Node::contentShape(ShapeSpec shape) const { return modify(impl_, modifiers::ContentShape{std::move(shape)}); }
Node Node::allowsHitTesting(bool enabled) const { return modify(impl_, modifiers::AllowsHitTesting{enabled}); }
Node Node::disabled(bool d) const { return modify(impl_, modifiers::Disabled{d}); }
// Goes through Gesture like the other input helpers, so taps, long presses, hovers and drags all
// arrive as the same modifier and differ by their kind.
Node Node::onTapGesture(std::function<void()> action, int count) const {
  return gesture(Gesture::tap(count, std::move(action)));
}
Node Node::onLongPressGesture(std::function<void()> action, double d) const {
  return gesture(Gesture::longPress(d, std::move(action)));
}
Node Node::gesture(Gesture g) const { return modify(impl_, modifiers::Gesture{std::move(g)}); }
// `g` is a copy, so setting the flag does not change the caller's gesture.
Node Node::simultaneousGesture(Gesture g) const {
  g.simultaneous = true;
  return gesture(std::move(g));
}
Node Node::onHover(std::function<void(bool)> changed) const { return gesture(Gesture::hover(std::move(changed))); }
Node Node::blendMode(BlendMode mode) const { return modify(impl_, modifiers::BlendMode{mode}); }
// Stored only: building or copying the node does not run the action. The same holds for the
// disappear, receive and task callbacks below.
Node Node::onAppear(std::function<void()> a) const { return modify(impl_, modifiers::OnAppear{std::move(a)}); }
Node Node::onDisappear(std::function<void()> a) const { return modify(impl_, modifiers::OnDisappear{std::move(a)}); }
Node Node::onReceive(std::function<std::function<void()>()> subscribe) const {
  return modify(impl_, modifiers::OnReceive{std::move(subscribe)});
}
Node Node::task(std::function<void()> work, std::function<void()> cancel) const {
  return modify(impl_, modifiers::Task{.work = std::move(work), .cancel = std::move(cancel)});
}
// std::any has no equality of its own, so the comparison has to travel with the value. `equal` and
// `action` must expect the very type held in `value`, as the compiler can no longer check it.
Node Node::onChangeErased(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                          std::function<void(const std::any&, const std::any&)> action) const {
  return modify(impl_, modifiers::OnChange{.value = std::move(value), .equal = std::move(equal),
                                           .action = std::move(action)});
}

// The default is a function that does nothing, so content can call it outside a presentation
// without testing it first. navigationPop() differs: its default is empty.
EnvironmentKey<std::function<void()>> presentationDismiss() { return {"presentation.dismiss", [] {}}; }

// The content is a function, so the sheet's tree is not built along with the node that presents
// it. This form sets detents and style and leaves `fixed` unset.
Node Node::sheet(Binding<bool> p, std::function<Node()> content, std::vector<double> detents,
                 SheetStyle style) const {
  return modify(impl_, modifiers::Presentation{.style = modifiers::Presentation::Style::sheet,
                                               .isPresented = std::move(p),
                                               .content = std::move(content),
                                               .detents = std::move(detents),
                                               .sheetStyle = style});
}
// The counterpart for a fixed sheet: `fixed` is set, the detents are empty and the sheet style
// keeps its default.
Node Node::sheet(Binding<bool> p, std::function<Node()> content, FixedSheet fixed) const {
  return modify(impl_, modifiers::Presentation{.style = modifiers::Presentation::Style::sheet,
                                               .isPresented = std::move(p),
                                               .content = std::move(content),
                                               .detents = {},
                                               .fixed = std::move(fixed)});
}
Node Node::fullScreenCover(Binding<bool> p, std::function<Node()> content) const {
  return modify(impl_, modifiers::Presentation{.style = modifiers::Presentation::Style::fullScreenCover,
                                               .isPresented = std::move(p),
                                               .content = std::move(content),
                                               .detents = {}});
}
// Without an explicit choice the popover adapts to a sheet, which leaves keepsPopoverOnPhones
// false. Callers that want a popover there too, as MenuPicker does, must pass the adaptation.
Node Node::popover(Binding<bool> p, std::function<Node()> content) const {
  return popover(std::move(p), std::move(content), PopoverAdaptation::sheet);
}
Node Node::popover(Binding<bool> p, std::function<Node()> content, PopoverAdaptation adaptation) const {
  return modify(impl_, modifiers::Presentation{.style = modifiers::Presentation::Style::popover,
                                               .isPresented = std::move(p),
                                               .content = std::move(content),
                                               .detents = {},
                                               .keepsPopoverOnPhones = adaptation == PopoverAdaptation::popover});
}
Node Node::alert(std::string title, Binding<bool> p, std::vector<AlertButton> buttons,
                 std::string message) const {
  return modify(impl_, modifiers::Alert{.title = std::move(title), .isPresented = std::move(p),
                                        .buttons = std::move(buttons), .message = std::move(message)});
}

// The same alert with one text field added. The field writes through the caller's binding, and its
// last member is true only for secure entry.
Node Node::alert(std::string title, Binding<bool> p, std::string placeholder, Binding<std::string> text,
                 std::vector<AlertButton> buttons, std::string message, AlertTextEntry entry) const {
  modifiers::Alert a{.title = std::move(title), .isPresented = std::move(p), .buttons = std::move(buttons),
                     .message = std::move(message)};
  a.textFields.push_back({std::move(placeholder), std::move(text), entry == AlertTextEntry::secure});
  return modify(impl_, std::move(a));
}
// Shares the Alert modifier with alert(); the actionSheet flag alone marks the difference, so code
// that handles alerts has to check it.
Node Node::confirmationDialog(std::string title, Binding<bool> p, std::vector<AlertButton> buttons,
                              std::string message) const {
  modifiers::Alert a{.title = std::move(title), .isPresented = std::move(p), .buttons = std::move(buttons),
                     .message = std::move(message)};
  a.actionSheet = true;
  return modify(impl_, std::move(a));
}

// Key and value are untyped here, so a reader must cast to exactly the type that was stored under
// that key. The typed keys, such as the one for line spacing, keep the two in step.
Node Node::environmentErased(std::string key, std::any value,
                             std::function<bool(const std::any&, const std::any&)> equal) const {
  return modify(impl_, modifiers::Environment{.key = std::move(key), .value = std::move(value), .equal = std::move(equal)});
}
// `reduce` changes its first argument in place and returns nothing. Both arguments are std::any,
// so like the comparisons it has to match the stored type.
Node Node::preferenceErased(std::string key, std::any value,
                            std::function<void(std::any&, const std::any&)> reduce) const {
  return modify(impl_, modifiers::Preference{.key = std::move(key), .value = std::move(value),
                                             .reduce = std::move(reduce)});
}
Node Node::onPreferenceChangeErased(std::string key, std::function<void(const std::any&)> action,
                                    std::function<bool(const std::any&, const std::any&)> equal) const {
  return modify(impl_, modifiers::OnPreferenceChange{.key = std::move(key), .action = std::move(action),
                                                     .equal = std::move(equal)});
}
// The style is an environment value under a fixed key, and the std::any holds a ButtonStyle; a
// reader that casts to another function type finds nothing. No comparison is passed along with it.
Node Node::buttonStyle(ButtonStyle style) const {
  return environmentErased(kButtonStyleEnvironmentKey, std::any(std::move(style)));
}
Node Node::coordinateSpace(std::string name) const {
  return modify(impl_, modifiers::CoordinateSpace{std::move(name)});
}
Node Node::transition(TransitionKind k) const { return transition(AnyTransition::of(k)); }
Node Node::transition(const AnyTransition& t) const { return modify(impl_, modifiers::Transition{t}); }
Node Node::contextMenu(std::function<std::shared_ptr<Menu>()> menu) const {
  return modify(impl_, modifiers::ContextMenu{std::move(menu)});
}
// Leaves the value and its comparison empty, which is how this form differs from
// animationErased(), where the animation is tied to a value.
Node Node::animation(std::optional<Animation> a) const { return modify(impl_, modifiers::Animation{a, {}, {}}); }
Node Node::animationErased(std::optional<Animation> a, std::any value,
                           std::function<bool(const std::any&, const std::any&)> equal) const {
  return modify(impl_, modifiers::Animation{a, std::move(value), std::move(equal)});
}
Node Node::id(std::string id) const { return modify(impl_, modifiers::Id{std::move(id)}); }
// Each accessibility method makes a modifier of its own and leaves the other fields empty, so a
// label and an identifier on one node are two wrappers that a reader has to combine. An empty
// label is stored just like no label.
Node Node::accessibilityLabel(std::string label) const {
  return modify(impl_, modifiers::Accessibility{.label = std::move(label), .identifier = {}, .hidden = false});
}
Node Node::accessibilityIdentifier(std::string id) const {
  return modify(impl_, modifiers::Accessibility{.label = {}, .identifier = std::move(id), .hidden = false});
}
Node Node::accessibilityHidden(bool h) const {
  return modify(impl_, modifiers::Accessibility{.label = {}, .identifier = {}, .hidden = h});
}

// Each factory sets the kind and only the fields that belong to it, so check `kind` before reading
// a callback. A tap reports through onEnded, as a long press does, while drags and magnifications
// have their own typed callbacks.
Gesture Gesture::tap(int count, std::function<void()> action) {
  Gesture g;
  g.kind = Kind::tap;
  g.count = count;
  g.onEnded = std::move(action);
  return g;
}
Gesture Gesture::longPress(double d, std::function<void()> action) {
  Gesture g;
  g.kind = Kind::longPress;
  g.minimumDuration = d;
  g.onEnded = std::move(action);
  return g;
}
Gesture Gesture::drag(double minimumDistance, std::function<void(const DragValue&)> changed,
                      std::function<void(const DragValue&)> ended) {
  Gesture g;
  g.kind = Kind::drag;
  g.minimumDistance = minimumDistance;
  g.onDragChanged = std::move(changed);
  g.onDragEnded = std::move(ended);
  return g;
}
Gesture Gesture::magnification(std::function<void(double)> changed, std::function<void(double)> ended) {
  Gesture g;
  g.kind = Kind::magnification;
  g.onMagnifyChanged = std::move(changed);
  g.onMagnifyEnded = std::move(ended);
  return g;
}

Gesture Gesture::hover(std::function<void(bool)> changed) {
  Gesture g;
  g.kind = Kind::hover;
  g.onHoverChanged = std::move(changed);
  // Hover is marked simultaneous from the start, so onHover() needs no detour through
  // simultaneousGesture().
  g.simultaneous = true;
  return g;
}

// --- Value nodes --------------------------------------------------------------

namespace nodes {


Node EmptyNode() { return Node(); }

// A plain text stays a string until the host hands it to its label.
Node Text(std::string text) {
  NodeImpl impl = kind(NodeKind::text);
  impl.setText(std::move(text));
  return makeNode(std::move(impl));
}
Node Text(AttributedString text) {
  NodeImpl impl = kind(NodeKind::text);
  impl.setText(std::move(text));
  return makeNode(std::move(impl));
}
// The image goes into the details, not into the content variant, so the accessors for text, colour
// or shape answer empty for this kind.
Node ImageNode(Image image) {
  NodeImpl impl = kind(NodeKind::image);
  impl.detailsToSet().image = std::move(image);
  return makeNode(std::move(impl));
}
Node ColorNode(Color color) {
  NodeImpl impl = kind(NodeKind::color);
  impl.setColor(std::move(color));
  return makeNode(std::move(impl));
}
Node ShapeNode(ShapeSpec shape) {
  NodeImpl impl = kind(NodeKind::shape);
  impl.setShape(std::move(shape));
  return makeNode(std::move(impl));
}
// The kind must be custom, as pathIn() looks at the path in that case only. With a path present,
// setShape() keeps the full spec even when the trim is 0 to 1.
Node PathShape(std::shared_ptr<const Path> path, double trimFrom, double trimTo) {
  ShapeSpec shape;
  shape.kind = ShapeKind::custom;
  shape.path = std::move(path);
  shape.trimFrom = trimFrom;
  shape.trimTo = trimTo;
  return ShapeNode(std::move(shape));
}
Node Rectangle() { return ShapeNode({}); }
Node RoundedRectangle(double r, bool continuous) {
  ShapeSpec s;
  s.kind = ShapeKind::roundedRectangle;
  s.cornerRadius = r;
  s.continuous = continuous;
  return ShapeNode(s);
}
// The braces rely on `kind` being the first member of ShapeSpec; the members after it keep their
// defaults.
Node Capsule() { return ShapeNode({ShapeKind::capsule}); }
Node Circle() { return ShapeNode({ShapeKind::circle}); }
Node Ellipse() { return ShapeNode({ShapeKind::ellipse}); }
// A missing minimum is stored as missing and not replaced by a number here, so later code can
// still tell it from an explicit 0.
Node Spacer(std::optional<double> minLength) {
  NodeImpl impl = kind(NodeKind::spacer);
  impl.setLength(minLength);
  return makeNode(std::move(impl));
}
Node Divider() { return makeNode(kind(NodeKind::divider)); }

namespace {
// All three stacks are one node kind that differs in `stack`. Both alignment axes are stored: a
// horizontal stack passes its vertical alignment and fills the other axis with center, and a
// vertical stack does the reverse.
Node stack(StackKind k, Alignment a, std::optional<double> spacing, std::vector<Node> children) {
  NodeImpl impl = kind(NodeKind::stack);
  impl.stack = k;
  impl.alignment = a;
  impl.setChildren(std::move(children), spacing);
  return makeNode(std::move(impl));
}
}  // namespace

Node HStack(HStackOptions o, std::vector<Node> c) {
  return stack(StackKind::horizontal, {HorizontalAlignment::center, o.alignment}, o.spacing, std::move(c));
}
Node HStack(std::vector<Node> c) { return HStack({}, std::move(c)); }
Node VStack(VStackOptions o, std::vector<Node> c) {
  return stack(StackKind::vertical, {o.alignment, VerticalAlignment::center}, o.spacing, std::move(c));
}
Node VStack(std::vector<Node> c) { return VStack({}, std::move(c)); }
// Layers get an explicit spacing of 0, so spacing() never reports it as unset for this stack.
Node ZStack(Alignment a, std::vector<Node> c) { return stack(StackKind::depth, a, 0.0, std::move(c)); }
Node ZStack(std::vector<Node> c) { return ZStack(Alignment::center(), std::move(c)); }
Node Group(std::vector<Node> c) {
  NodeImpl impl = kind(NodeKind::group);
  impl.setChildren(std::move(c));
  return makeNode(std::move(impl));
}

// The content is stored as the single child. Only the indicator flag is set in the details;
// scrollOptions stays unset, unlike in the overload with options.
Node ScrollView(ScrollAxis axis, Node content, bool showsIndicators) {
  NodeImpl impl = kind(NodeKind::scroll);
  impl.axis = axis;
  impl.detailsToSet().showsIndicators = showsIndicators;
  impl.setChildren({std::move(content)});
  return makeNode(std::move(impl));
}
Node ScrollView(Node content) { return ScrollView(ScrollAxis::vertical, std::move(content)); }
Node ScrollView(ScrollAxis axis, Node content, ScrollOptions options) {
  NodeImpl impl = kind(NodeKind::scroll);
  impl.axis = axis;
  // Copied out of the options before they are moved into the shared object, so showsIndicators
  // reads the same whichever overload made the node.
  impl.detailsToSet().showsIndicators = options.showsIndicators;
  impl.detailsToSet().scrollOptions = std::make_shared<const ScrollOptions>(std::move(options));
  impl.setChildren({std::move(content)});
  return makeNode(std::move(impl));
}

// A title is only a shorthand for a text label, so a button style meets a node as the label in
// either case.
Node Button(std::string title, std::function<void()> action) { return Button(Text(std::move(title)), std::move(action)); }
Node Button(Node label, std::function<void()> action) {
  NodeImpl impl = kind(NodeKind::button);
  impl.setChildren({std::move(label)});
  impl.detailsToSet().action = std::move(action);
  return makeNode(std::move(impl));
}
Node Button(Node label, std::function<void()> action, std::function<void(bool)> onPressingChanged) {
  NodeImpl impl = kind(NodeKind::button);
  impl.setChildren({std::move(label)});
  impl.detailsToSet().action = std::move(action);
  impl.detailsToSet().pressing = std::move(onPressingChanged);
  return makeNode(std::move(impl));
}
Node Toggle(std::string title, Binding<bool> isOn) {
  NodeImpl impl = kind(NodeKind::toggle);
  // The title is copied into the label child here and moved into the details on the next line.
  // Swapping the two would build the label from a moved-from string.
  impl.setChildren({Text(title)});
  impl.detailsToSet().title = std::move(title);
  impl.detailsToSet().boolBinding = std::move(isOn);
  return makeNode(std::move(impl));
}
Node TextField(std::string placeholder, Binding<std::string> text, bool multiline) {
  NodeImpl impl = kind(NodeKind::textField);
  // The placeholder shares the `title` field with the toggle's title; the node kind tells which
  // one it is.
  impl.detailsToSet().title = std::move(placeholder);
  impl.detailsToSet().stringBinding = std::move(text);
  impl.detailsToSet().multiline = multiline;
  return makeNode(std::move(impl));
}
Node ProgressView(std::optional<double> value, double total) {
  NodeImpl impl = kind(NodeKind::progress);
  // An absent value is kept as absent and not turned into 0, so progress without a known value
  // stays distinct from progress that has not begun.
  impl.detailsToSet().progressValue = value;
  impl.detailsToSet().progressTotal = total;
  return makeNode(std::move(impl));
}
// Holds a function and no children: the subtree depends on the geometry passed in, so children()
// is empty for this kind and a walk over the tree stops here.
Node GeometryReader(std::function<Node(const GeometryProxy&)> content) {
  NodeImpl impl = kind(NodeKind::geometry);
  impl.detailsToSet().geometry = std::move(content);
  return makeNode(std::move(impl));
}
// The layout object is shared and not const, so nodes copied or wrapped from this one refer to the
// same instance, and any state it keeps is common to them.
Node LayoutNode(std::shared_ptr<CustomLayout> layout, std::vector<Node> children) {
  NodeImpl impl = kind(NodeKind::customLayout);
  impl.detailsToSet().layout = std::move(layout);
  impl.setChildren(std::move(children));
  return makeNode(std::move(impl));
}
// Neither function runs here, so building the node creates no view. sizeThatFits stays empty; the
// overload below is the way to supply a size.
Node Hosted(std::function<std::shared_ptr<View>()> make, std::function<void(View&)> update) {
  NodeImpl impl = kind(NodeKind::hosted);
  impl.detailsToSet().make = std::move(make);
  impl.detailsToSet().update = std::move(update);
  return makeNode(std::move(impl));
}
Node Hosted(std::function<std::shared_ptr<View>()> make, std::function<void(View&)> update,
            std::function<std::optional<Size>(const ProposedSize&, View&)> sizeThatFits) {
  NodeImpl impl = kind(NodeKind::hosted);
  impl.detailsToSet().make = std::move(make);
  impl.detailsToSet().update = std::move(update);
  impl.detailsToSet().sizeThatFits = std::move(sizeThatFits);
  return makeNode(std::move(impl));
}
// The body takes the place that children have in other kinds, so a component's subtree exists only
// once the body is called with a build context.
Node Component(std::function<Node(BuildContext&)> body) {
  NodeImpl impl = kind(NodeKind::component);
  impl.setBody(std::move(body));
  return makeNode(std::move(impl));
}

}  // namespace nodes

// Runs the body at once and then puts the earlier animation back, so calls may nest: an inner call
// with no animation makes the current one empty for its body, and the outer one applies again
// afterwards. Work that the body merely schedules for later runs without this animation.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  auto saved = gTransaction;
  gTransaction = animation;
  body();
  gTransaction = saved;
}

// Returns a copy, so a caller that needs the animation after the body has ended must take it while
// the body is running.
std::optional<Animation> currentTransactionAnimation() { return gTransaction; }

}  // namespace zorb::ui
