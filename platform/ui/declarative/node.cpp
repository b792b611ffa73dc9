#include "platform/ui/declarative/node.h"

#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

namespace {

std::shared_ptr<const NodeImpl> emptyImpl() {
  static const auto empty = std::make_shared<const NodeImpl>();
  return empty;
}

Node makeNode(NodeImpl impl) { return Node(std::make_shared<const NodeImpl>(std::move(impl))); }

NodeImpl kind(NodeKind k) {
  NodeImpl impl;
  impl.kind = k;
  return impl;
}

std::optional<Animation> gTransaction;

}  // namespace

Node::Node() : impl_(emptyImpl()) {}

// Every modifier wraps this node in a new one that holds it as its child.
#define ZORB_MODIFY(KIND, BODY)            \
  NodeImpl impl;                           \
  impl.kind = NodeKind::modifier;          \
  impl.child = impl_;                      \
  impl.mod = std::make_unique<Modifier>(); \
  impl.mod->kind = ModifierKind::KIND;     \
  Modifier& m = *impl.mod;                 \
  BODY;                                    \
  (void)m;                                 \
  return makeNode(std::move(impl))

Node Node::padding(double length) const { return padding(Edge::all, length); }

Node Node::padding(EdgeSet edges, double length) const {
  double l = length < 0 ? metrics::kPadding : length;
  EdgeInsets e{(edges & Edge::top) ? l : 0, (edges & Edge::leading) ? l : 0,
               (edges & Edge::bottom) ? l : 0, (edges & Edge::trailing) ? l : 0};
  return padding(e);
}

Node Node::padding(const EdgeInsets& insets) const { ZORB_MODIFY(padding, m.insets = insets); }

Node Node::frame(std::optional<double> width, std::optional<double> height, Alignment a) const {
  ZORB_MODIFY(frame, m.width = width; m.height = height; m.alignment = a);
}

Node Node::frame(std::optional<double> minW, std::optional<double> idealW, std::optional<double> maxW,
                 std::optional<double> minH, std::optional<double> idealH, std::optional<double> maxH,
                 Alignment a) const {
  ZORB_MODIFY(flexFrame, m.minWidth = minW; m.idealWidth = idealW; m.maxWidth = maxW;
              m.minHeight = minH; m.idealHeight = idealH; m.maxHeight = maxH; m.alignment = a);
}

Node Node::maxWidth(double w, Alignment a) const {
  return frame(std::nullopt, std::nullopt, w, std::nullopt, std::nullopt, std::nullopt, a);
}

Node Node::fixedSize(bool h, bool v) const { ZORB_MODIFY(fixedSize, m.flag1 = h; m.flag2 = v); }
Node Node::layoutPriority(double p) const { ZORB_MODIFY(layoutPriority, m.v1 = p); }
Node Node::offset(double x, double y) const { ZORB_MODIFY(offset, m.v1 = x; m.v2 = y); }
Node Node::aspectRatio(std::optional<double> ratio, bool fill) const {
  ZORB_MODIFY(aspectRatio, m.width = ratio; m.flag1 = fill);
}
Node Node::ignoresSafeArea(EdgeSet edges) const { ZORB_MODIFY(ignoresSafeArea, m.edges = edges); }
Node Node::safeAreaInset(EdgeSet edge, Node content, double spacing) const {
  ZORB_MODIFY(safeAreaInset, m.edges = edge; m.content = content.shared(); m.v1 = spacing);
}
Node Node::resizable() const { ZORB_MODIFY(resizable, ); }

Node Node::background(Node content, Alignment a) const {
  ZORB_MODIFY(background, m.content = content.shared(); m.alignment = a);
}
Node Node::background(Color color) const { return background(nodes::ColorNode(std::move(color))); }
Node Node::overlay(Node content, Alignment a) const {
  ZORB_MODIFY(overlay, m.content = content.shared(); m.alignment = a);
}
Node Node::foregroundColor(Color c) const { ZORB_MODIFY(foregroundColor, m.color = std::move(c)); }
Node Node::fill(Color c) const { ZORB_MODIFY(shapeFill, m.color = std::move(c)); }
Node Node::stroke(Color c, double w) const { ZORB_MODIFY(shapeStroke, m.color = std::move(c); m.v1 = w); }
Node Node::font(Font f) const { ZORB_MODIFY(font, m.font = std::move(f)); }
Node Node::fontWeight(FontWeight w) const { ZORB_MODIFY(fontWeight, m.weight = w); }
Node Node::lineLimit(int lines) const { ZORB_MODIFY(lineLimit, m.lines = lines); }
Node Node::multilineTextAlignment(TextAlignment a) const { ZORB_MODIFY(textAlignment, m.textAlignment = a); }
Node Node::truncationMode(LineBreakMode mode) const { ZORB_MODIFY(truncation, m.lineBreakMode = mode); }
Node Node::opacity(double o) const { ZORB_MODIFY(opacity, m.v1 = o); }
Node Node::scaleEffect(double s, UnitPoint anchor) const { return scaleEffect(s, s, anchor); }
Node Node::scaleEffect(double sx, double sy, UnitPoint anchor) const {
  ZORB_MODIFY(scale, m.v1 = sx; m.v2 = sy; m.anchor = anchor);
}
Node Node::rotationEffect(double radians, UnitPoint anchor) const {
  ZORB_MODIFY(rotation, m.v1 = radians; m.anchor = anchor);
}
Node Node::transformEffect(const AffineTransform& transform) const {
  ZORB_MODIFY(transformEffect, m.transform = transform; m.anchor = UnitPoint::topLeading());
}
Node Node::stroke(Color color, const StrokeStyle& style) const {
  ZORB_MODIFY(shapeStroke, m.color = std::move(color); m.v1 = style.lineWidth; m.strokeStyle = style);
}
Node Node::clipShape(ShapeSpec shape) const { ZORB_MODIFY(clipShape, m.shape = std::move(shape)); }
Node Node::clipped() const { return clipShape(ShapeSpec{}); }
Node Node::cornerRadius(double r) const {
  ShapeSpec s;
  s.kind = ShapeKind::roundedRectangle;
  s.cornerRadius = r;
  return clipShape(s);
}
Node Node::mask(Node content) const { ZORB_MODIFY(mask, m.content = content.shared()); }
Node Node::shadow(Color c, double radius, double x, double y) const {
  ZORB_MODIFY(shadow, m.color = std::move(c); m.v1 = radius; m.v2 = x; m.v3 = y);
}
Node Node::blur(double radius) const { ZORB_MODIFY(blur, m.v1 = radius); }
Node Node::hidden() const { ZORB_MODIFY(hidden, ); }
Node Node::tint(Color c) const { ZORB_MODIFY(tint, m.color = std::move(c)); }

Node Node::allowsHitTesting(bool enabled) const { ZORB_MODIFY(hitTesting, m.flag1 = enabled); }
Node Node::disabled(bool d) const { ZORB_MODIFY(disabled, m.flag1 = d); }
Node Node::onTapGesture(std::function<void()> action, int count) const {
  return gesture(Gesture::tap(count, std::move(action)));
}
Node Node::onLongPressGesture(std::function<void()> action, double d) const {
  return gesture(Gesture::longPress(d, std::move(action)));
}
Node Node::gesture(Gesture g) const { ZORB_MODIFY(gesture, m.gesture = std::move(g)); }
Node Node::simultaneousGesture(Gesture g) const {
  g.simultaneous = true;
  return gesture(std::move(g));
}
Node Node::onHover(std::function<void(bool)> changed) const { return gesture(Gesture::hover(std::move(changed))); }
Node Node::blendMode(BlendMode mode) const { ZORB_MODIFY(blendMode, m.blendMode = mode); }
Node Node::onAppear(std::function<void()> a) const { ZORB_MODIFY(onAppear, m.action = std::move(a)); }
Node Node::onDisappear(std::function<void()> a) const { ZORB_MODIFY(onDisappear, m.action = std::move(a)); }
Node Node::onReceive(std::function<std::function<void()>()> subscribe) const {
  ZORB_MODIFY(onReceive, m.subscribe = std::move(subscribe));
}
Node Node::task(std::function<void()> work, std::function<void()> cancel) const {
  ZORB_MODIFY(task, m.action = std::move(work); m.cancel = std::move(cancel));
}
Node Node::onChangeErased(std::any value, std::function<bool(const std::any&, const std::any&)> equal,
                          std::function<void(const std::any&, const std::any&)> action) const {
  ZORB_MODIFY(onChange, m.value = std::move(value); m.equal = std::move(equal); m.change = std::move(action));
}

Node Node::sheet(Binding<bool> p, std::function<Node()> content, std::vector<double> detents) const {
  ZORB_MODIFY(sheet, m.presented = std::move(p); m.builder = std::move(content); m.detents = std::move(detents));
}
Node Node::fullScreenCover(Binding<bool> p, std::function<Node()> content) const {
  ZORB_MODIFY(fullScreenCover, m.presented = std::move(p); m.builder = std::move(content));
}
Node Node::popover(Binding<bool> p, std::function<Node()> content) const {
  ZORB_MODIFY(popover, m.presented = std::move(p); m.builder = std::move(content));
}
Node Node::alert(std::string title, Binding<bool> p, std::vector<AlertButton> buttons,
                 std::string message) const {
  ZORB_MODIFY(alert, m.text1 = std::move(title); m.presented = std::move(p);
              m.buttons = std::move(buttons); m.text2 = std::move(message));
}

Node Node::environmentErased(std::string key, std::any value) const {
  ZORB_MODIFY(environment, m.text1 = std::move(key); m.value = std::move(value));
}
Node Node::preferenceErased(std::string key, std::any value,
                            std::function<void(std::any&, const std::any&)> reduce) const {
  ZORB_MODIFY(preference, m.text1 = std::move(key); m.value = std::move(value); m.reduce = std::move(reduce));
}
Node Node::onPreferenceChangeErased(std::string key, std::function<void(const std::any&)> action,
                                    std::function<bool(const std::any&, const std::any&)> equal) const {
  ZORB_MODIFY(onPreferenceChange, m.text1 = std::move(key); m.preferenceAction = std::move(action);
              m.equal = std::move(equal));
}
Node Node::buttonStyle(ButtonStyle style) const {
  return environmentErased(kButtonStyleEnvironmentKey, std::any(std::move(style)));
}
Node Node::coordinateSpace(std::string name) const { ZORB_MODIFY(coordinateSpace, m.text1 = std::move(name)); }
Node Node::transition(TransitionKind k) const { ZORB_MODIFY(transition, m.transition = k); }
Node Node::contextMenu(std::function<std::shared_ptr<Menu>()> menu) const {
  ZORB_MODIFY(contextMenu, m.menu = std::move(menu));
}
Node Node::animation(std::optional<Animation> a) const { ZORB_MODIFY(animation, m.animation = a); }
Node Node::id(std::string id) const { ZORB_MODIFY(id, m.text1 = std::move(id)); }
Node Node::accessibilityLabel(std::string label) const {
  ZORB_MODIFY(accessibility, m.text1 = std::move(label));
}
Node Node::accessibilityIdentifier(std::string id) const {
  ZORB_MODIFY(accessibility, m.text2 = std::move(id));
}
Node Node::accessibilityHidden(bool h) const { ZORB_MODIFY(accessibility, m.flag1 = h); }

#undef ZORB_MODIFY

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
  g.simultaneous = true;
  return g;
}

// --- Value nodes --------------------------------------------------------------

namespace nodes {


Node EmptyNode() { return Node(); }

Node Text(std::string text) { return Text(AttributedString(text)); }
Node Text(AttributedString text) {
  NodeImpl impl = kind(NodeKind::text);
  impl.text = std::move(text);
  return makeNode(std::move(impl));
}
Node ImageNode(Image image) {
  NodeImpl impl = kind(NodeKind::image);
  impl.image = std::move(image);
  return makeNode(std::move(impl));
}
Node ColorNode(Color color) {
  NodeImpl impl = kind(NodeKind::color);
  impl.color = std::move(color);
  return makeNode(std::move(impl));
}
Node ShapeNode(ShapeSpec shape) {
  NodeImpl impl = kind(NodeKind::shape);
  impl.shape = std::move(shape);
  return makeNode(std::move(impl));
}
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
Node Capsule() { return ShapeNode({ShapeKind::capsule}); }
Node Circle() { return ShapeNode({ShapeKind::circle}); }
Node Ellipse() { return ShapeNode({ShapeKind::ellipse}); }
Node Spacer(std::optional<double> minLength) {
  NodeImpl impl = kind(NodeKind::spacer);
  impl.length = minLength;
  return makeNode(std::move(impl));
}
Node Divider() { return makeNode(kind(NodeKind::divider)); }

namespace {
Node stack(StackKind k, Alignment a, std::optional<double> spacing, std::vector<Node> children) {
  NodeImpl impl = kind(NodeKind::stack);
  impl.stack = k;
  impl.alignment = a;
  impl.spacing = spacing;
  impl.children = std::move(children);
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
Node ZStack(Alignment a, std::vector<Node> c) { return stack(StackKind::depth, a, 0.0, std::move(c)); }
Node ZStack(std::vector<Node> c) { return ZStack(Alignment::center(), std::move(c)); }
Node Group(std::vector<Node> c) {
  NodeImpl impl = kind(NodeKind::group);
  impl.children = std::move(c);
  return makeNode(std::move(impl));
}

Node ScrollView(ScrollAxis axis, Node content, bool showsIndicators) {
  NodeImpl impl = kind(NodeKind::scroll);
  impl.axis = axis;
  impl.showsIndicators = showsIndicators;
  impl.children = {std::move(content)};
  return makeNode(std::move(impl));
}
Node ScrollView(Node content) { return ScrollView(ScrollAxis::vertical, std::move(content)); }

Node Button(std::string title, std::function<void()> action) { return Button(Text(std::move(title)), std::move(action)); }
Node Button(Node label, std::function<void()> action) {
  NodeImpl impl = kind(NodeKind::button);
  impl.children = {std::move(label)};
  impl.action = std::move(action);
  return makeNode(std::move(impl));
}
Node Button(Node label, std::function<void()> action, std::function<void(bool)> onPressingChanged) {
  NodeImpl impl = kind(NodeKind::button);
  impl.children = {std::move(label)};
  impl.action = std::move(action);
  impl.pressing = std::move(onPressingChanged);
  return makeNode(std::move(impl));
}
Node Toggle(std::string title, Binding<bool> isOn) {
  NodeImpl impl = kind(NodeKind::toggle);
  impl.children = {Text(title)};
  impl.title = std::move(title);
  impl.boolBinding = std::move(isOn);
  return makeNode(std::move(impl));
}
Node TextField(std::string placeholder, Binding<std::string> text, bool multiline) {
  NodeImpl impl = kind(NodeKind::textField);
  impl.title = std::move(placeholder);
  impl.stringBinding = std::move(text);
  impl.multiline = multiline;
  return makeNode(std::move(impl));
}
Node ProgressView(std::optional<double> value, double total) {
  NodeImpl impl = kind(NodeKind::progress);
  impl.progressValue = value;
  impl.progressTotal = total;
  return makeNode(std::move(impl));
}
Node GeometryReader(std::function<Node(const GeometryProxy&)> content) {
  NodeImpl impl = kind(NodeKind::geometry);
  impl.geometry = std::move(content);
  return makeNode(std::move(impl));
}
Node LayoutNode(std::shared_ptr<CustomLayout> layout, std::vector<Node> children) {
  NodeImpl impl = kind(NodeKind::customLayout);
  impl.layout = std::move(layout);
  impl.children = std::move(children);
  return makeNode(std::move(impl));
}
Node Hosted(std::function<std::shared_ptr<View>()> make, std::function<void(View&)> update) {
  NodeImpl impl = kind(NodeKind::hosted);
  impl.make = std::move(make);
  impl.update = std::move(update);
  return makeNode(std::move(impl));
}
Node Hosted(std::function<std::shared_ptr<View>()> make, std::function<void(View&)> update,
            std::function<std::optional<Size>(const ProposedSize&, View&)> sizeThatFits) {
  NodeImpl impl = kind(NodeKind::hosted);
  impl.make = std::move(make);
  impl.update = std::move(update);
  impl.sizeThatFits = std::move(sizeThatFits);
  return makeNode(std::move(impl));
}
Node Component(std::function<Node(BuildContext&)> body) {
  NodeImpl impl = kind(NodeKind::component);
  impl.body = std::move(body);
  return makeNode(std::move(impl));
}

}  // namespace nodes

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  auto saved = gTransaction;
  gTransaction = animation;
  body();
  gTransaction = saved;
}

std::optional<Animation> currentTransactionAnimation() { return gTransaction; }

}  // namespace zorb::ui
