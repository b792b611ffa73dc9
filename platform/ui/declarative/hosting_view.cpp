#include "platform/ui/declarative/hosting_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/ui/declarative/element.h"
#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {

constexpr double kInf = 1e300;
int gPass = 0;

bool isInf(double v) { return v >= kInf / 2; }

const char* kindName(const NodeImpl& n) {
  switch (n.kind) {
    case NodeKind::empty: return "Empty";
    case NodeKind::text: return "Text";
    case NodeKind::image: return "Image";
    case NodeKind::color: return "Color";
    case NodeKind::shape: return "Shape";
    case NodeKind::spacer: return "Spacer";
    case NodeKind::divider: return "Divider";
    case NodeKind::stack:
      return n.stack == StackKind::horizontal ? "HStack" : n.stack == StackKind::vertical ? "VStack" : "ZStack";
    case NodeKind::group: return "Group";
    case NodeKind::scroll: return "ScrollView";
    case NodeKind::button: return "Button";
    case NodeKind::toggle: return "Toggle";
    case NodeKind::textField: return "TextField";
    case NodeKind::progress: return "ProgressView";
    case NodeKind::geometry: return "GeometryReader";
    case NodeKind::customLayout: return "Layout";
    case NodeKind::hosted: return "Hosted";
    case NodeKind::component: return "Component";
    case NodeKind::modifier: return "Modifier";
  }
  return "Node";
}

// The explicit identity of a node: the first .id() in its modifier chain.
std::optional<std::string> explicitId(const NodeImpl* n) {
  for (; n && n->kind == NodeKind::modifier; n = n->child.get()) {
    if (n->modifier().kind == ModifierKind::id) return n->modifier().text1;
  }
  return std::nullopt;
}

// Children of stacks and layouts, with groups spliced in and empty nodes
// dropped (they take no space and no spacing).
void flatten(const std::vector<Node>& in, std::vector<std::shared_ptr<const NodeImpl>>& out) {
  for (const auto& n : in) {
    if (n.impl().kind == NodeKind::group) {
      flatten(n.impl().children, out);
    } else if (n.impl().kind != NodeKind::empty) {
      out.push_back(n.shared());
    }
  }
}

bool vertical(StackKind k) { return k == StackKind::vertical; }

class Host;

}  // namespace

// --- The host's passes ------------------------------------------------------
//
// Evaluation turns nodes into elements (running component bodies where
// needed), measuring answers sizes for proposals, placement sets frames
// top-down. All three live in this class, which the HostingView drives.

class HostPasses {
 public:
  explicit HostPasses(HostingView& host) : host_(host) {}

  void reconcile(Element& e, const std::shared_ptr<const NodeImpl>& node, const Environment& env);
  void destroy(Element& e);
  Size measure(Element& e, const ProposedSize& p);
  void place(Element& e, const Rect& frameInParent);
  void collectPreferences(Element& e, std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>>& out);
  std::optional<Animation> animation;
  // Filled by the last evaluation: whether any node sets or reads
  // preferences, and the elements that present sheets, popovers or alerts.
  bool usesPreferences = false;
  std::vector<Element*> presenters;

 private:
  void reconcileChildren(Element& e, const std::vector<std::shared_ptr<const NodeImpl>>& nodes,
                         const Environment& env);
  void reconcileOne(std::unique_ptr<Element>& slot, Element& parent, const std::string& key,
                    const std::shared_ptr<const NodeImpl>& node, const Environment& env);
  void ensureView(Element& e);
  void configureView(Element& e);
  void syncSubviews(Element& e);
  void applyModifierEvents(Element& e, bool created);
  Environment modified(const Environment& env, const Modifier& m);

  Size measureUncached(Element& e, const ProposedSize& p);
  Size measureStack(Element& e, const ProposedSize& p, std::vector<Size>* sizes);
  Size measureModifier(Element& e, const ProposedSize& p);
  ProposedSize frameChildProposal(const Modifier& m, const ProposedSize& p) const;
  Size frameResult(const Modifier& m, const ProposedSize& p, Size child) const;
  void placeModifier(Element& e, Size size);
  void placeChild(Element& child, const Rect& r) { place(child, r); }
  Rect align(Size child, const Rect& in, Alignment a) const;

  HostingView& host_;
};

namespace {
std::unique_ptr<Element> makeElement(Element* parent, const std::string& key) {
  auto e = std::make_unique<Element>();
  e->parent = parent;
  e->key = key;
  e->path = parent ? parent->path + "/" + key : key;
  return e;
}
}  // namespace

Environment HostPasses::modified(const Environment& env, const Modifier& m) {
  Environment out = env;
  switch (m.kind) {
    case ModifierKind::foregroundColor: out.foreground = m.color; break;
    case ModifierKind::shapeFill: out.shapeFill = m.color; break;
    case ModifierKind::shapeStroke:
      out.shapeStroke = m.color;
      out.strokeWidth = m.v1;
      break;
    case ModifierKind::font: out.font = m.font; break;
    case ModifierKind::fontWeight: out.weight = m.weight; break;
    case ModifierKind::lineLimit: out.lineLimit = m.lines; break;
    case ModifierKind::textAlignment: out.textAlignment = m.textAlignment; break;
    case ModifierKind::truncation: out.truncation = m.lineBreakMode; break;
    case ModifierKind::tint: out.tint = m.color; break;
    case ModifierKind::disabled: out.enabled = env.enabled && !m.flag1; break;
    case ModifierKind::resizable: out.resizable = true; break;
    case ModifierKind::environment: out.values[m.text1] = m.value; break;
    case ModifierKind::animation: out.animation = m.animation; break;
    default: break;
  }
  // .resizable() reaches only the image it wraps.
  out.resizable = m.kind == ModifierKind::resizable;
  return out;
}

void HostPasses::reconcile(Element& e, const std::shared_ptr<const NodeImpl>& node,
                           const Environment& env) {
  bool changed = e.node != node;
  bool created = !e.view;
  e.node = node;
  e.env = env;
  const NodeImpl& n = *node;
  switch (n.kind) {
    case NodeKind::component: {
      if (changed || e.dirty || !e.bodyResult) {
        BuildContext ctx(e, host_);
        e.dirty = false;
        e.bodyResult = n.body(ctx).shared();
        ++host_.bodyCounter();
      }
      reconcileChildren(e, {e.bodyResult}, env);
      break;
    }
    case NodeKind::modifier: {
      const Modifier& m = n.modifier();
      Environment inner = modified(env, m);
      if (m.kind == ModifierKind::resizable) inner.resizable = true;
      e.env = inner;
      reconcileChildren(e, {n.child}, inner);
      if (m.content) {
        reconcileOne(e.secondary, e, "secondary", m.content, inner);
      } else if (e.secondary) {
        destroy(*e.secondary);
        e.secondary.reset();
      }
      break;
    }
    case NodeKind::stack:
    case NodeKind::group:
    case NodeKind::customLayout: {
      std::vector<std::shared_ptr<const NodeImpl>> kids;
      flatten(n.children, kids);
      reconcileChildren(e, kids, env);
      break;
    }
    case NodeKind::scroll:
    case NodeKind::button:
    case NodeKind::toggle: {
      Environment inner = env;
      if (n.kind == NodeKind::button && !env.foreground) {
        inner.foreground = env.tint.value_or(Color::system(SystemColor::systemBlue));
        if (!env.enabled) inner.foreground = Color::system(SystemColor::tertiaryLabel);
      }
      std::vector<std::shared_ptr<const NodeImpl>> kids;
      for (const auto& c : n.children) kids.push_back(c.shared());
      reconcileChildren(e, kids, inner);
      break;
    }
    default:
      break;
  }
  ensureView(e);
  configureView(e);
  syncSubviews(e);
  if (n.kind == NodeKind::modifier) {
    applyModifierEvents(e, created);
    switch (n.modifier().kind) {
      case ModifierKind::preference:
      case ModifierKind::onPreferenceChange: usesPreferences = true; break;
      case ModifierKind::sheet:
      case ModifierKind::fullScreenCover:
      case ModifierKind::popover:
      case ModifierKind::alert:
        if (std::find(presenters.begin(), presenters.end(), &e) == presenters.end()) presenters.push_back(&e);
        break;
      default: break;
    }
  }
}

void HostPasses::reconcileOne(std::unique_ptr<Element>& slot, Element& parent, const std::string& key,
                              const std::shared_ptr<const NodeImpl>& node, const Environment& env) {
  if (slot && slot->key != key) {
    destroy(*slot);
    slot.reset();
  }
  if (!slot) slot = makeElement(&parent, key);
  reconcile(*slot, node, env);
}

void HostPasses::reconcileChildren(Element& e, const std::vector<std::shared_ptr<const NodeImpl>>& nodes,
                                   const Environment& env) {
  std::unordered_map<std::string, std::unique_ptr<Element>> old;
  old.reserve(e.children.size());
  for (auto& c : e.children) old.emplace(c->key, std::move(c));
  e.children.clear();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    auto id = explicitId(nodes[i].get());
    std::string key = id ? "id:" + *id : "#" + std::to_string(i) + kindName(*nodes[i]);
    std::unique_ptr<Element> child;
    auto it = old.find(key);
    if (it != old.end()) {
      child = std::move(it->second);
      old.erase(it);
    } else {
      child = makeElement(&e, key);
    }
    reconcile(*child, nodes[i], env);
    e.children.push_back(std::move(child));
  }
  for (auto& [key, gone] : old) destroy(*gone);
}

void HostPasses::destroy(Element& e) {
  for (auto& c : e.children) destroy(*c);
  if (e.secondary) destroy(*e.secondary);
  for (auto& [slot, id] : e.slotSubscriptions) slot->changed.unsubscribe(id);
  for (auto& [object, id] : e.observed) object->changeSignal().unsubscribe(id);
  e.slotSubscriptions.clear();
  e.observed.clear();
  if (e.unsubscribe) std::exchange(e.unsubscribe, nullptr)();
  if (e.taskCancel) std::exchange(e.taskCancel, nullptr)();
  if (e.presented) {
    auto vc = std::move(e.presented);
    vc->dismiss(false);
  }
  if (e.disappear) host_.afterPass().push_back(std::exchange(e.disappear, nullptr));
  if (e.view) e.view->removeFromSuperview();
  presenters.erase(std::remove(presenters.begin(), presenters.end(), &e), presenters.end());
}

void HostPasses::ensureView(Element& e) {
  if (e.view) return;
  const NodeImpl& n = *e.node;
  switch (n.kind) {
    case NodeKind::text: {
      auto l = std::make_shared<Label>();
      e.view = l;
      break;
    }
    case NodeKind::image: e.view = std::make_shared<ImageView>(); break;
    case NodeKind::shape: e.view = std::make_shared<ShapeView>(); break;
    case NodeKind::scroll: e.view = std::make_shared<ScrollView>(); break;
    case NodeKind::button: e.view = std::make_shared<NodeControl>("Button"); break;
    case NodeKind::toggle: e.view = std::make_shared<NodeControl>("Toggle"); break;
    case NodeKind::textField:
      if (n.multiline) {
        e.view = std::make_shared<zorb::ui::TextView>();
      } else {
        e.view = std::make_shared<zorb::ui::TextField>();
      }
      break;
    case NodeKind::progress:
      if (n.progressValue) {
        e.view = std::make_shared<NodeView>("ProgressView");
      } else {
        auto spinner = std::make_shared<ActivityIndicatorView>();
        spinner->startAnimating();
        e.view = spinner;
      }
      break;
    case NodeKind::hosted: e.view = n.make ? n.make() : View::make(); break;
    case NodeKind::modifier: {
      auto v = std::make_shared<NodeView>(std::string("Modifier"));
      e.view = v;
      break;
    }
    default: e.view = std::make_shared<NodeView>(kindName(n)); break;
  }
}

void HostPasses::configureView(Element& e) {
  const NodeImpl& n = *e.node;
  const Environment& env = e.env;
  View& v = *e.view;
  switch (n.kind) {
    case NodeKind::text: {
      auto& l = static_cast<Label&>(v);
      Font f = env.font.forCategory(host_.currentTraits().preferredContentSizeCategory);
      if (env.weight) f = f.withWeight(*env.weight);
      l.setFont(f);
      l.textColor = env.foreground.value_or(Color::system(SystemColor::label));
      l.setNumberOfLines(env.lineLimit);
      l.textAlignment = env.textAlignment;
      l.setLineBreakMode(env.lineLimit == 0 ? LineBreakMode::byWordWrapping : env.truncation);
      if (!(l.attributedText() == n.text)) l.setAttributedText(n.text);
      l.accessibilityLabel = n.text.string();
      l.isAccessibilityElement = true;
      break;
    }
    case NodeKind::image: {
      auto& iv = static_cast<ImageView&>(v);
      iv.setImage(n.image);
      iv.contentMode = ContentMode::scaleToFill;
      iv.setTintColor(env.foreground);
      break;
    }
    case NodeKind::color: v.backgroundColor = n.color; break;
    case NodeKind::shape: {
      auto& s = static_cast<ShapeView&>(v);
      s.shape = n.shape;
      s.strokeColor = env.shapeStroke;
      s.lineWidth = env.strokeWidth;
      s.fillColor = env.shapeStroke && !env.shapeFill ? std::nullopt
                                                       : std::optional<Color>(env.shapeFill.value_or(
                                                             env.foreground.value_or(Color::system(SystemColor::label))));
      break;
    }
    case NodeKind::divider: v.backgroundColor = Color::system(SystemColor::separator); break;
    case NodeKind::button: {
      auto& c = static_cast<NodeControl&>(v);
      c.setEnabled(env.enabled);
      auto action = n.action;
      c.onPrimary = action;
      break;
    }
    case NodeKind::toggle: {
      auto& c = static_cast<NodeControl&>(v);
      c.setEnabled(env.enabled);
      c.isOn = n.boolBinding.get();
      c.accessibilityValue = c.isOn ? "1" : "0";
      auto binding = n.boolBinding;
      c.onPrimary = [binding] { binding.set(!binding.get()); };
      if (env.tint) c.onColor = *env.tint;
      break;
    }
    case NodeKind::textField: {
      auto* input = dynamic_cast<TextInput*>(&v);
      input->placeholder = n.title;
      std::string value = n.stringBinding.get();
      if (input->text() != value) input->setText(value);
      struct Sync : TextInputDelegate {
        Binding<std::string> binding;
        void didChange(View& view) override { binding.set(dynamic_cast<TextInput&>(view).text()); }
      };
      auto sync = std::make_shared<Sync>();
      sync->binding = n.stringBinding;
      // The delegate lives as long as the view: keep it in a gesture-free slot.
      e.layoutCache = std::shared_ptr<TextInputDelegate>(sync);
      input->inputDelegate = sync;
      if (auto* field = dynamic_cast<zorb::ui::TextField*>(&v)) {
        Font f = env.font.forCategory(host_.currentTraits().preferredContentSizeCategory);
        field->font = f;
        field->setEnabled(env.enabled);
      } else if (auto* tv = dynamic_cast<zorb::ui::TextView*>(&v)) {
        tv->font = env.font;
      }
      v.accessibilityLabel = n.title;
      break;
    }
    case NodeKind::progress:
      if (auto* bar = dynamic_cast<NodeView*>(&v)) {
        double total = n.progressTotal > 0 ? n.progressTotal : 1;
        bar->progress = std::clamp(n.progressValue.value_or(0) / total, 0.0, 1.0);
        if (env.tint) bar->progressColor = *env.tint;
      }
      break;
    case NodeKind::hosted:
      if (n.update) n.update(v);
      break;
    case NodeKind::modifier: {
      const Modifier& m = n.modifier();
      auto& nv = static_cast<NodeView&>(v);
      switch (m.kind) {
        case ModifierKind::opacity: v.setAlpha(m.v1); break;
        case ModifierKind::hidden: v.setHidden(true); break;
        case ModifierKind::hitTesting: v.isUserInteractionEnabled = m.flag1; break;
        case ModifierKind::blur: nv.blurRadius = m.v1; break;
        case ModifierKind::coordinateSpace: nv.coordinateSpaceName = m.text1; break;
        case ModifierKind::clipShape: v.setClipsToBounds(true); break;
        case ModifierKind::shadow:
          v.layer().shadowColor = m.color;
          v.layer().shadowOpacity = 1;
          v.layer().shadowRadius = m.v1;
          v.layer().shadowOffset = {m.v2, m.v3};
          break;
        case ModifierKind::accessibility:
          if (!m.text1.empty()) {
            v.accessibilityLabel = m.text1;
            v.isAccessibilityElement = true;
          }
          if (!m.text2.empty()) v.accessibilityIdentifier = m.text2;
          if (m.flag1) v.isAccessibilityElement = false;
          break;
        default: break;
      }
      // The view is named after what the modifier does, for dumps and finding.
      break;
    }
    default: break;
  }
}

void HostPasses::syncSubviews(Element& e) {
  std::vector<View*> wanted;
  bool secondaryBehind = false;
  if (e.node->kind == NodeKind::modifier && e.secondary) {
    auto k = e.node->modifier().kind;
    secondaryBehind = k == ModifierKind::background;
    if (k == ModifierKind::mask) {
      e.view->layer().mask = e.secondary->view;
    }
  }
  bool secondaryIsSubview = e.secondary && e.node->modifier().kind != ModifierKind::mask;
  if (secondaryIsSubview && secondaryBehind) wanted.push_back(e.secondary->view.get());
  for (auto& c : e.children) wanted.push_back(c->view.get());
  if (secondaryIsSubview && !secondaryBehind) wanted.push_back(e.secondary->view.get());
  if (e.node->kind == NodeKind::hosted) return;
  View& parent = *e.view;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto& subs = parent.subviews();
    // Views of the control itself (a button's own label) stay below ours.
    if (i < subs.size() && subs[i].get() == wanted[i]) continue;
    parent.insertSubview(wanted[i]->sharedSelf(), i);
  }
}

void HostPasses::applyModifierEvents(Element& e, bool created) {
  const Modifier& m = e.node->modifier();
  HostingView& host = host_;
  switch (m.kind) {
    case ModifierKind::onAppear:
      if (created) host.afterPass().push_back(m.action);
      break;
    case ModifierKind::onDisappear: e.disappear = m.action; break;
    case ModifierKind::onChange:
      if (e.changeValue && !m.equal(*e.changeValue, m.value)) {
        auto change = m.change;
        auto before = *e.changeValue;
        auto after = m.value;
        host.afterPass().push_back([change, before, after] { change(before, after); });
      }
      e.changeValue = m.value;
      break;
    case ModifierKind::onReceive:
      if (created && m.subscribe) e.unsubscribe = m.subscribe();
      break;
    case ModifierKind::task:
      if (created) {
        auto work = m.action;
        if (Window* w = host.window()) {
          auto timer = std::make_shared<TimerHandle>(w->timeline().schedule(0, work));
          auto cancel = m.cancel;
          e.taskCancel = [timer, cancel] {
            timer->cancel();
            if (cancel) cancel();
          };
        } else {
          host.afterPass().push_back(work);
          e.taskCancel = m.cancel;
        }
      }
      break;
    case ModifierKind::gesture: {
      if (!created) break;
      Element* self = &e;
      std::shared_ptr<GestureRecognizer> g;
      switch (m.gesture.kind) {
        case Gesture::Kind::tap: {
          auto t = std::make_shared<TapGestureRecognizer>();
          t->numberOfTapsRequired = m.gesture.count;
          g = t;
          break;
        }
        case Gesture::Kind::longPress: {
          auto l = std::make_shared<LongPressGestureRecognizer>();
          l->minimumPressDuration = m.gesture.minimumDuration;
          g = l;
          break;
        }
        case Gesture::Kind::drag: {
          auto p = std::make_shared<PanGestureRecognizer>();
          p->hysteresis = m.gesture.minimumDistance;
          g = p;
          break;
        }
        case Gesture::Kind::magnification: g = std::make_shared<PinchGestureRecognizer>(); break;
      }
      g->addAction([self](GestureRecognizer& r) {
        const Gesture& cur = self->node->modifier().gesture;
        View* v = r.view();
        switch (cur.kind) {
          case Gesture::Kind::tap:
            if (r.state() == GestureState::ended && cur.onEnded) cur.onEnded();
            break;
          case Gesture::Kind::longPress:
            if (r.state() == GestureState::began && cur.onEnded) cur.onEnded();
            break;
          case Gesture::Kind::drag: {
            auto& pan = static_cast<PanGestureRecognizer&>(r);
            DragValue d;
            d.translation = pan.translation(v);
            d.location = pan.location(v);
            d.startLocation = d.location - d.translation;
            d.velocity = pan.velocity(v);
            d.predictedEndTranslation = {d.translation.x + d.velocity.x * 0.25,
                                         d.translation.y + d.velocity.y * 0.25};
            if ((r.state() == GestureState::began || r.state() == GestureState::changed) && cur.onDragChanged) {
              cur.onDragChanged(d);
            }
            if (r.state() == GestureState::ended && cur.onDragEnded) cur.onDragEnded(d);
            break;
          }
          case Gesture::Kind::magnification: {
            double s = static_cast<PinchGestureRecognizer&>(r).scale();
            if ((r.state() == GestureState::began || r.state() == GestureState::changed) && cur.onMagnifyChanged) {
              cur.onMagnifyChanged(s);
            }
            if (r.state() == GestureState::ended && cur.onMagnifyEnded) cur.onMagnifyEnded(s);
            break;
          }
        }
      });
      e.gesture = g;
      e.view->addGestureRecognizer(g);
      break;
    }
    default: break;
  }
}

// --- Measuring ---------------------------------------------------------------

Size HostPasses::measure(Element& e, const ProposedSize& p) {
  if (e.cachePass != gPass) {
    e.cachePass = gPass;
    e.cacheCount = 0;
  }
  for (std::size_t i = 0; i < e.cacheCount; ++i) {
    if (e.cache[i].first == p) return e.cache[i].second;
  }
  Size s = measureUncached(e, p);
  if (e.cacheCount < e.cache.size()) e.cache[e.cacheCount++] = {p, s};
  return s;
}

Size HostPasses::measureUncached(Element& e, const ProposedSize& p) {
  const NodeImpl& n = *e.node;
  switch (n.kind) {
    case NodeKind::empty: return {};
    case NodeKind::text: {
      auto& l = static_cast<Label&>(*e.view);
      if (p.width && *p.width <= 0) {
        Size one = l.sizeThatFits({0, 0});
        return {0, std::min(one.height, measure(e, {std::nullopt, std::nullopt}).height)};
      }
      double w = p.width && !isInf(*p.width) ? *p.width : 0;
      return l.sizeThatFits({w, 0});
    }
    case NodeKind::image: {
      Size s = n.image.size();
      if (!e.env.resizable) return s;
      return {p.width ? *p.width : s.width, p.height ? *p.height : s.height};
    }
    case NodeKind::color:
    case NodeKind::shape:
    case NodeKind::geometry:
      return {p.width ? *p.width : metrics::kUnspecifiedFlexibleLength,
              p.height ? *p.height : metrics::kUnspecifiedFlexibleLength};
    case NodeKind::spacer: {
      double minimum = n.length.value_or(metrics::kSpacerMinLength);
      if (e.enclosingStack == StackKind::horizontal) {
        return {std::max(minimum, p.width.value_or(minimum)), 0};
      }
      if (e.enclosingStack == StackKind::vertical) {
        return {0, std::max(minimum, p.height.value_or(minimum))};
      }
      return {p.width.value_or(0), p.height.value_or(0)};
    }
    case NodeKind::divider:
      if (e.enclosingStack == StackKind::horizontal) {
        return {metrics::kDividerThickness, p.height.value_or(0)};
      }
      return {p.width.value_or(0), metrics::kDividerThickness};
    case NodeKind::stack: return measureStack(e, p, nullptr);
    case NodeKind::group:
    case NodeKind::component: {
      Size out;
      for (auto& c : e.children) {
        Size s = measure(*c, p);
        out = {std::max(out.width, s.width), std::max(out.height, s.height)};
      }
      return out;
    }
    case NodeKind::scroll: {
      if (e.children.empty()) return {};
      bool v = n.axis == ScrollAxis::vertical;
      Size content = measure(*e.children[0], v ? ProposedSize{p.width, std::nullopt}
                                               : ProposedSize{std::nullopt, p.height});
      return {p.width.value_or(content.width), p.height.value_or(content.height)};
    }
    case NodeKind::button:
      return e.children.empty() ? Size{} : measure(*e.children[0], p);
    case NodeKind::toggle: {
      Size label = e.children.empty() ? Size{} : measure(*e.children[0], {std::nullopt, p.height});
      double w = p.width.value_or(label.width + metrics::kStackSpacing + metrics::kToggleWidth);
      return {w, std::max(label.height, metrics::kToggleHeight)};
    }
    case NodeKind::textField: {
      Size s = e.view->sizeThatFits({p.width.value_or(0), 0});
      if (!n.multiline) return {p.width.value_or(s.width), s.height};
      return {p.width.value_or(s.width), s.height};
    }
    case NodeKind::progress:
      if (!n.progressValue) return {metrics::kProgressCircleSize, metrics::kProgressCircleSize};
      return {p.width.value_or(metrics::kUnspecifiedFlexibleLength), metrics::kProgressBarHeight};
    case NodeKind::customLayout: {
      std::vector<LayoutSubview> subs;
      for (auto& c : e.children) subs.push_back({c.get(), &host_});
      return n.layout->sizeThatFits(p, subs, e.layoutCache);
    }
    case NodeKind::hosted: {
      Size intrinsic = e.view->intrinsicContentSize();
      Size fit = e.view->sizeThatFits({p.width.value_or(0), p.height.value_or(0)});
      double w = intrinsic.width != kNoIntrinsicMetric ? intrinsic.width : p.width.value_or(fit.width);
      double h = intrinsic.height != kNoIntrinsicMetric ? intrinsic.height : p.height.value_or(fit.height);
      return {w, h};
    }
    case NodeKind::modifier: return measureModifier(e, p);
  }
  return {};
}

// The stack algorithm: spacing comes off the top; then children are offered
// space in groups of falling layout priority, and inside a group the least
// flexible child (smallest difference between its largest and smallest
// size along the axis) is offered its share first. Each later child shares
// what the earlier ones left. Lower groups keep their minimum sizes.
Size HostPasses::measureStack(Element& e, const ProposedSize& p, std::vector<Size>* out) {
  const NodeImpl& n = *e.node;
  std::size_t count = e.children.size();
  std::vector<Size> sizes(count);
  if (count == 0) {
    if (out) *out = sizes;
    return {};
  }
  for (auto& c : e.children) c->enclosingStack = n.stack;
  if (n.stack == StackKind::depth) {
    Size total;
    for (std::size_t i = 0; i < count; ++i) {
      sizes[i] = measure(*e.children[i], p);
      total = {std::max(total.width, sizes[i].width), std::max(total.height, sizes[i].height)};
    }
    if (out) *out = sizes;
    e.stackPass = gPass;
    e.stackResult = total;
    e.stackSizes = std::move(sizes);
    return total;
  }
  bool v = vertical(n.stack);
  double spacing = n.spacing.value_or(metrics::kStackSpacing);
  double totalSpacing = spacing * static_cast<double>(count - 1);
  std::optional<double> along = v ? p.height : p.width;
  std::optional<double> cross = v ? p.width : p.height;
  auto proposal = [&](std::optional<double> a) {
    return v ? ProposedSize{cross, a} : ProposedSize{a, cross};
  };
  auto alongOf = [&](Size s) { return v ? s.height : s.width; };
  auto crossOf = [&](Size s) { return v ? s.width : s.height; };

  if (!along) {
    for (std::size_t i = 0; i < count; ++i) sizes[i] = measure(*e.children[i], proposal(std::nullopt));
  } else {
    std::vector<double> minimum(count), flexibility(count), priority(count);
    for (std::size_t i = 0; i < count; ++i) {
      double lo = alongOf(measure(*e.children[i], proposal(0.0)));
      double hi = alongOf(measure(*e.children[i], proposal(kInf)));
      minimum[i] = lo;
      flexibility[i] = hi - lo;
      priority[i] = 0;
      for (const NodeImpl* k = e.children[i]->node.get(); k && k->kind == NodeKind::modifier; k = k->child.get()) {
        if (k->modifier().kind == ModifierKind::layoutPriority) {
          priority[i] = k->modifier().v1;
          break;
        }
      }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (priority[a] != priority[b]) return priority[a] > priority[b];
      return flexibility[a] < flexibility[b];
    });
    double remaining = *along - totalSpacing;
    std::size_t i = 0;
    while (i < count) {
      std::size_t j = i;
      while (j < count && priority[order[j]] == priority[order[i]]) ++j;
      double reserved = 0;
      for (std::size_t k = j; k < count; ++k) reserved += minimum[order[k]];
      double available = remaining - reserved;
      for (std::size_t k = i; k < j; ++k) {
        std::size_t c = order[k];
        double share = std::max(0.0, available / static_cast<double>(j - k));
        sizes[c] = measure(*e.children[c], proposal(share));
        available -= alongOf(sizes[c]);
        remaining -= alongOf(sizes[c]);
      }
      i = j;
    }
  }
  double sumAlong = totalSpacing, maxCross = 0;
  for (auto& s : sizes) {
    sumAlong += alongOf(s);
    maxCross = std::max(maxCross, crossOf(s));
  }
  Size result = v ? Size{maxCross, sumAlong} : Size{sumAlong, maxCross};
  if (out) *out = sizes;
  e.stackPass = gPass;
  e.stackResult = result;
  e.stackSizes = std::move(sizes);
  return result;
}

ProposedSize HostPasses::frameChildProposal(const Modifier& m, const ProposedSize& p) const {
  if (m.kind == ModifierKind::frame) {
    return {m.width ? m.width : p.width, m.height ? m.height : p.height};
  }
  auto axis = [](std::optional<double> prop, std::optional<double> lo, std::optional<double> ideal,
                 std::optional<double> hi) -> std::optional<double> {
    if (!prop) return ideal;
    double v = *prop;
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
  };
  return {axis(p.width, m.minWidth, m.idealWidth, m.maxWidth),
          axis(p.height, m.minHeight, m.idealHeight, m.maxHeight)};
}

Size HostPasses::frameResult(const Modifier& m, const ProposedSize& p, Size child) const {
  if (m.kind == ModifierKind::frame) {
    return {m.width.value_or(child.width), m.height.value_or(child.height)};
  }
  // A flexible frame takes the proposal clamped between its bounds; a
  // missing bound is the child's own size.
  auto axis = [](std::optional<double> prop, double childLen, std::optional<double> lo,
                 std::optional<double> ideal, std::optional<double> hi) {
    double want = prop ? *prop : ideal.value_or(childLen);
    double low = lo.value_or(childLen);
    double high = hi.value_or(childLen);
    if (lo && !hi) high = std::max(low, childLen);
    if (hi && !lo) low = std::min(high, childLen);
    return std::max(low, std::min(want, high));
  };
  return {axis(p.width, child.width, m.minWidth, m.idealWidth, m.maxWidth),
          axis(p.height, child.height, m.minHeight, m.idealHeight, m.maxHeight)};
}

Size HostPasses::measureModifier(Element& e, const ProposedSize& p) {
  const Modifier& m = e.node->modifier();
  if (e.children.empty()) return {};
  Element& child = *e.children[0];
  child.enclosingStack = e.enclosingStack;
  switch (m.kind) {
    case ModifierKind::padding: {
      auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
        if (!v) return std::nullopt;
        return std::max(0.0, *v - by);
      };
      Size s = measure(child, {shrink(p.width, m.insets.horizontal()), shrink(p.height, m.insets.vertical())});
      return {s.width + m.insets.horizontal(), s.height + m.insets.vertical()};
    }
    case ModifierKind::frame:
    case ModifierKind::flexFrame: {
      Size s = measure(child, frameChildProposal(m, p));
      return frameResult(m, p, s);
    }
    case ModifierKind::fixedSize:
      return measure(child, {m.flag1 ? std::nullopt : p.width, m.flag2 ? std::nullopt : p.height});
    case ModifierKind::aspectRatio: {
      Size ideal = measure(child, {});
      double r = m.width.value_or(ideal.height > 0 ? ideal.width / ideal.height : 1);
      if (r <= 0) r = 1;
      ProposedSize q;
      if (p.width && p.height) {
        double w = m.flag1 ? std::max(*p.width, *p.height * r) : std::min(*p.width, *p.height * r);
        q = {w, w / r};
      } else if (p.width) {
        q = {*p.width, *p.width / r};
      } else if (p.height) {
        q = {*p.height * r, *p.height};
      } else {
        q = {ideal.width, ideal.width / r};
      }
      return measure(child, q);
    }
    case ModifierKind::safeAreaInset: {
      Size inset = e.secondary ? measure(*e.secondary, {p.width, std::nullopt}) : Size{};
      double used = inset.height + m.v1;
      Size main = measure(child, {p.width, p.height ? std::optional<double>(std::max(0.0, *p.height - used)) : std::nullopt});
      return {std::max(main.width, inset.width), main.height + used};
    }
    default:
      return measure(child, p);
  }
}

// --- Placing -----------------------------------------------------------------

Rect HostPasses::align(Size c, const Rect& in, Alignment a) const {
  double x = in.minX(), y = in.minY();
  if (a.horizontal == HorizontalAlignment::center) x += (in.width() - c.width) / 2;
  if (a.horizontal == HorizontalAlignment::trailing) x += in.width() - c.width;
  if (a.vertical == VerticalAlignment::center) y += (in.height() - c.height) / 2;
  if (a.vertical == VerticalAlignment::bottom || a.vertical == VerticalAlignment::lastTextBaseline) {
    y += in.height() - c.height;
  }
  return {x, y, c.width, c.height};
}

void HostPasses::place(Element& e, const Rect& f) {
  View& v = *e.view;
  Rect old = v.frame();
  if (e.node->kind == NodeKind::modifier) {
    const Modifier& m = e.node->modifier();
    if (m.kind == ModifierKind::scale || m.kind == ModifierKind::rotation) {
      v.setTransform(AffineTransform::identity());
      v.setAnchorPoint(m.anchor);
    }
  }
  Rect frame = f;
  if (e.node->kind == NodeKind::modifier && e.node->modifier().kind == ModifierKind::ignoresSafeArea &&
      v.superview()) {
    // Grow into the unsafe edges the frame touches, in the host's space.
    EdgeInsets safe = host_.safeAreaInsets();
    Rect hostBounds = host_.bounds();
    Rect inHost = v.superview()->convert(f, &host_);
    EdgeSet edges = e.node->modifier().edges;
    const double eps = 0.5;
    if ((edges & Edge::top) && inHost.minY() <= hostBounds.minY() + safe.top + eps) {
      frame.origin.y -= inHost.minY() - hostBounds.minY();
      frame.size.height += inHost.minY() - hostBounds.minY();
    }
    if ((edges & Edge::bottom) && inHost.maxY() >= hostBounds.maxY() - safe.bottom - eps) {
      frame.size.height += hostBounds.maxY() - inHost.maxY();
    }
    if ((edges & Edge::leading) && inHost.minX() <= hostBounds.minX() + safe.left + eps) {
      frame.origin.x -= inHost.minX() - hostBounds.minX();
      frame.size.width += inHost.minX() - hostBounds.minX();
    }
    if ((edges & Edge::trailing) && inHost.maxX() >= hostBounds.maxX() - safe.right - eps) {
      frame.size.width += hostBounds.maxX() - inHost.maxX();
    }
  }
  if (e.node->kind != NodeKind::hosted || v.frame() != frame) v.setFrame(frame);
  if (animation && old != frame && !old.isEmpty()) {
    host_.animationRecords().push_back({e.path, old, frame, *animation});
  }
  Size size = frame.size;
  Rect local{0, 0, size.width, size.height};
  const NodeImpl& n = *e.node;
  switch (n.kind) {
    case NodeKind::stack: {
      std::vector<Size> sizes;
      if (e.stackPass == gPass && e.stackResult == size && e.stackSizes.size() == e.children.size()) {
        sizes = e.stackSizes;  // placed at the size it last measured: same children's sizes
      } else {
        measureStack(e, {size.width, size.height}, &sizes);
      }
      if (n.stack == StackKind::depth) {
        for (std::size_t i = 0; i < e.children.size(); ++i) place(*e.children[i], align(sizes[i], local, n.alignment));
        break;
      }
      bool vert = vertical(n.stack);
      double spacing = n.spacing.value_or(metrics::kStackSpacing);
      double pos = 0;
      for (std::size_t i = 0; i < e.children.size(); ++i) {
        Size s = sizes[i];
        Rect r;
        if (vert) {
          double x = 0;
          if (n.alignment.horizontal == HorizontalAlignment::center) x = (size.width - s.width) / 2;
          if (n.alignment.horizontal == HorizontalAlignment::trailing) x = size.width - s.width;
          r = {x, pos, s.width, s.height};
          pos += s.height + spacing;
        } else {
          double y = 0;
          if (n.alignment.vertical == VerticalAlignment::center) y = (size.height - s.height) / 2;
          if (n.alignment.vertical == VerticalAlignment::bottom ||
              n.alignment.vertical == VerticalAlignment::lastTextBaseline) {
            y = size.height - s.height;
          }
          r = {pos, y, s.width, s.height};
          pos += s.width + spacing;
        }
        place(*e.children[i], r);
      }
      break;
    }
    case NodeKind::group:
    case NodeKind::component:
      for (auto& c : e.children) place(*c, align(measure(*c, {size.width, size.height}), local, Alignment::center()));
      break;
    case NodeKind::scroll: {
      if (e.children.empty()) break;
      bool vert = n.axis == ScrollAxis::vertical;
      Size content = measure(*e.children[0], vert ? ProposedSize{size.width, std::nullopt}
                                                  : ProposedSize{std::nullopt, size.height});
      auto& sv = static_cast<ScrollView&>(v);
      sv.showsVerticalScrollIndicator = n.showsIndicators;
      sv.showsHorizontalScrollIndicator = n.showsIndicators;
      place(*e.children[0], {0, 0, content.width, content.height});
      sv.setContentSize(content);
      break;
    }
    case NodeKind::button:
      if (!e.children.empty()) place(*e.children[0], align(measure(*e.children[0], {size.width, size.height}), local, Alignment::center()));
      break;
    case NodeKind::toggle:
      if (!e.children.empty()) {
        double labelWidth = std::max(0.0, size.width - metrics::kToggleWidth - metrics::kStackSpacing);
        Size l = measure(*e.children[0], {labelWidth, size.height});
        place(*e.children[0], {0, (size.height - l.height) / 2, std::min(l.width, labelWidth), l.height});
      }
      break;
    case NodeKind::geometry: {
      GeometryProxy proxy;
      proxy.size = size;
      proxy.safeAreaInsets = v.window() ? v.safeAreaInsets() : EdgeInsets{};
      proxy.view = &v;
      proxy.hostView = &host_;
      Node content = n.geometry(proxy);
      reconcileChildren(e, {content.shared()}, e.env);
      syncSubviews(e);
      if (!e.children.empty()) {
        Size c = measure(*e.children[0], {size.width, size.height});
        place(*e.children[0], {0, 0, c.width, c.height});
      }
      break;
    }
    case NodeKind::customLayout: {
      std::vector<LayoutSubview> subs;
      for (auto& c : e.children) subs.push_back({c.get(), &host_});
      n.layout->placeSubviews(local, {size.width, size.height}, subs, e.layoutCache);
      break;
    }
    case NodeKind::modifier: placeModifier(e, size); break;
    default: break;
  }
  if (n.kind == NodeKind::modifier) {
    const Modifier& m = n.modifier();
    if (m.kind == ModifierKind::scale) v.setTransform(AffineTransform::scale(m.v1, m.v2));
    if (m.kind == ModifierKind::rotation) v.setTransform(AffineTransform::rotation(m.v1));
    if (m.kind == ModifierKind::clipShape) {
      double r = 0;
      switch (m.shape.kind) {
        case ShapeKind::roundedRectangle: r = m.shape.cornerRadius; break;
        case ShapeKind::capsule:
        case ShapeKind::circle: r = std::min(size.width, size.height) / 2; break;
        default: break;
      }
      v.layer().cornerRadius = r;
      v.layer().cornerCurve = m.shape.continuous ? CornerCurve::continuous : CornerCurve::circular;
    }
  }
}

void HostPasses::placeModifier(Element& e, Size size) {
  const Modifier& m = e.node->modifier();
  Rect local{0, 0, size.width, size.height};
  if (e.children.empty()) return;
  Element& child = *e.children[0];
  switch (m.kind) {
    case ModifierKind::padding:
      place(child, local.inset(m.insets));
      break;
    case ModifierKind::frame:
    case ModifierKind::flexFrame: {
      Size c = measure(child, frameChildProposal(m, {size.width, size.height}));
      place(child, align(c, local, m.alignment));
      break;
    }
    case ModifierKind::fixedSize: {
      Size c = measure(child, {m.flag1 ? std::nullopt : std::optional<double>(size.width),
                               m.flag2 ? std::nullopt : std::optional<double>(size.height)});
      place(child, align(c, local, Alignment::center()));
      break;
    }
    case ModifierKind::offset:
      place(child, local.offsetBy(m.v1, m.v2));
      break;
    case ModifierKind::aspectRatio: {
      Size c = measureModifier(e, {size.width, size.height});
      place(child, align(c, local, Alignment::center()));
      break;
    }
    case ModifierKind::safeAreaInset: {
      Size inset = e.secondary ? measure(*e.secondary, {size.width, std::nullopt}) : Size{};
      double mainHeight = std::max(0.0, size.height - inset.height - m.v1);
      bool top = m.edges & Edge::top;
      place(child, {0, top ? inset.height + m.v1 : 0, size.width, mainHeight});
      if (e.secondary) place(*e.secondary, {0, top ? 0 : size.height - inset.height, size.width, inset.height});
      return;
    }
    default:
      place(child, local);
      break;
  }
  if (e.secondary && (m.kind == ModifierKind::background || m.kind == ModifierKind::overlay ||
                      m.kind == ModifierKind::mask)) {
    Size s = measure(*e.secondary, {size.width, size.height});
    place(*e.secondary, m.kind == ModifierKind::mask ? local : align(s, local, m.alignment));
  }
}

void HostPasses::collectPreferences(
    Element& e, std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>>& out) {
  std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>> mine;
  for (auto& c : e.children) collectPreferences(*c, mine);
  if (e.secondary) collectPreferences(*e.secondary, mine);
  if (e.node->kind == NodeKind::modifier) {
    const Modifier& m = e.node->modifier();
    if (m.kind == ModifierKind::preference) {
      auto it = mine.find(m.text1);
      if (it == mine.end()) {
        mine[m.text1] = {m.value, m.reduce};
      } else {
        m.reduce(it->second.first, m.value);
      }
    }
    if (m.kind == ModifierKind::onPreferenceChange) {
      auto it = mine.find(m.text1);
      if (it != mine.end()) {
        if (!e.lastPreference || !m.equal(*e.lastPreference, it->second.first)) {
          e.lastPreference = it->second.first;
          auto action = m.preferenceAction;
          auto value = it->second.first;
          host_.afterPass().push_back([action, value] { action(value); });
        }
      }
    }
  }
  for (auto& [k, v] : mine) {
    auto it = out.find(k);
    if (it == out.end()) {
      out.emplace(k, v);
    } else {
      it->second.second(it->second.first, v.first);
    }
  }
}

// --- LayoutSubview, GeometryProxy, BuildContext -----------------------------

namespace {
HostPasses& passesOf(HostingView& host) { return host.passes(); }
}  // namespace

Size LayoutSubview::sizeThatFits(const ProposedSize& proposal) const {
  return passesOf(*host).measure(*element, proposal);
}

void LayoutSubview::place(Point position, UnitPoint anchor, const ProposedSize& proposal) const {
  Size s = sizeThatFits(proposal);
  passesOf(*host).place(*element, {position.x - anchor.x * s.width, position.y - anchor.y * s.height,
                                   s.width, s.height});
}

double LayoutSubview::priority() const {
  for (const NodeImpl* k = element->node.get(); k && k->kind == NodeKind::modifier; k = k->child.get()) {
    if (k->modifier().kind == ModifierKind::layoutPriority) return k->modifier().v1;
  }
  return 0;
}

Rect GeometryProxy::frame(const CoordinateSpace& space) const {
  Rect local{0, 0, size.width, size.height};
  if (!view) return local;
  switch (space.kind) {
    case CoordinateSpaceKind::local: return local;
    case CoordinateSpaceKind::global: return view->convert(local, hostView);
    case CoordinateSpaceKind::named:
      for (const View* v = view->superview(); v; v = v->superview()) {
        auto* nv = dynamic_cast<const NodeView*>(v);
        if (nv && nv->coordinateSpaceName == space.name) return view->convert(local, v);
      }
      return view->convert(local, hostView);
  }
  return local;
}

std::shared_ptr<StateSlot> BuildContext::stateSlot(const std::function<std::any()>& initial) {
  std::size_t index = nextSlot_++;
  if (index < element_.slots.size()) return element_.slots[index];
  auto slot = std::make_shared<StateSlot>();
  slot->value = initial();
  Element* e = &element_;
  HostingView* host = &host_;
  int id = slot->changed.subscribe([e, host] { host->markDirty(*e); });
  element_.slots.push_back(slot);
  element_.slotSubscriptions.emplace_back(slot, id);
  return slot;
}

void BuildContext::observe(const std::shared_ptr<ObservableObject>& object) {
  for (auto& [o, id] : element_.observed) {
    if (o == object) return;
  }
  Element* e = &element_;
  HostingView* host = &host_;
  int id = object->changeSignal().subscribe([e, host] { host->markDirty(*e); });
  element_.observed.emplace_back(object, id);
}

const std::any* BuildContext::environmentValue(const std::string& key) const {
  auto it = element_.env.values.find(key);
  return it == element_.env.values.end() ? nullptr : &it->second;
}

const TraitCollection& BuildContext::traits() const { return host_.currentTraits(); }

// --- HostingView ---------------------------------------------------------------

HostingView::HostingView(Node root)
    : root_(std::move(root)), passes_(std::make_unique<HostPasses>(*this)) {}

HostPasses& HostingView::passes() { return *passes_; }

HostingView::~HostingView() {
  *alive_ = false;
  if (rootElement_) {
    passesOf(*this).destroy(*rootElement_);
    afterPass_.clear();
  }
}

void HostingView::setRoot(Node root) {
  root_ = std::move(root);
  dirty_ = true;
  setNeedsLayout();
  invalidateIntrinsicContentSize();
}

void HostingView::markDirty(Element& e) {
  e.dirty = true;
  dirty_ = true;
  if (auto a = currentTransactionAnimation()) passesOf(*this).animation = a;
  scheduleUpdate();
}

void HostingView::scheduleUpdate() {
  setNeedsLayout();
  Window* w = window();
  if (!w || scheduled_) return;
  scheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  w->timeline().post(0, [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    scheduled_ = false;
    update();
  });
}

void HostingView::update() {
  setNeedsLayout();
  layoutIfNeeded();
}

void HostingView::didMoveToWindow() {
  if (dirty_) scheduleUpdate();
}

void HostingView::evaluate() {
  traits_ = traitCollection();
  HostPasses& passes = passesOf(*this);
  if (!rootElement_) rootElement_ = makeElement(nullptr, "root");
  Environment env;
  env.font = Font::preferred(TextStyle::body, traits_.preferredContentSizeCategory);
  passes.usesPreferences = false;
  passes.presenters.clear();
  passes.reconcile(*rootElement_, root_.shared(), env);
  if (rootElement_->view->superview() != this) addSubview(rootElement_->view);
  dirty_ = false;
}

void HostingView::layoutSubviews() {
  View::layoutSubviews();
  ZORB_ASSERT_UI_THREAD();
  if (dirty_ || !rootElement_ || traits_ != traitCollection()) evaluate();
  HostPasses& passes = passesOf(*this);
  ++gPass;
  Rect area = respectsSafeArea ? bounds().inset(safeAreaInsets()) : bounds();
  Size s = passes.measure(*rootElement_, {area.width(), area.height()});
  // The root is centred in the area it was offered, as a window centres it.
  Rect r{area.midX() - s.width / 2, area.midY() - s.height / 2, s.width, s.height};
  passes.place(*rootElement_, r);
  if (passes.usesPreferences) {
    std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>> prefs;
    passes.collectPreferences(*rootElement_, prefs);
  }
  passes.animation.reset();
  // Sheets, alerts and popovers follow their bindings once frames are known.
  for (Element* e : std::vector<Element*>(passes.presenters)) {
    const Modifier& m = e->node->modifier();
    bool isPresentation = m.kind == ModifierKind::sheet || m.kind == ModifierKind::fullScreenCover ||
                          m.kind == ModifierKind::popover;
    if (isPresentation) {
      bool want = m.presented.get();
      if (e->presented && !e->presented->presentingViewController()) e->presented.reset();
      if (want && !e->presented) {
        afterPass_.push_back([this, e] {
          const Modifier& mm = e->node->modifier();
          ViewController* presenter = nullptr;
          for (View* v = this; v && !presenter; v = v->superview()) presenter = v->viewController();
          if (!presenter) {
            if (Window* w = window()) presenter = w->rootViewController();
          }
          if (!presenter || e->presented) return;
          auto vc = std::make_shared<HostingController>(mm.builder());
          if (mm.kind == ModifierKind::fullScreenCover) vc->modalPresentationStyle = ModalPresentationStyle::fullScreen;
          if (mm.kind == ModifierKind::popover) {
            vc->modalPresentationStyle = ModalPresentationStyle::popover;
            vc->popoverPresentationController().sourceView = e->view.get();
            vc->popoverPresentationController().sourceRect = e->view->bounds();
          }
          if (!mm.detents.empty()) {
            auto& sheet = vc->sheetPresentationController();
            sheet.detents.clear();
            for (double f : mm.detents) {
              sheet.detents.push_back(SheetDetent::custom(std::to_string(f), [f](double max) { return max * f; }));
            }
          }
          auto binding = mm.presented;
          vc->sheetPresentationController().onDismiss = [binding] { binding.set(false); };
          e->presented = vc;
          presenter->present(vc, false);
        });
      } else if (!want && e->presented) {
        auto vc = std::move(e->presented);
        afterPass_.push_back([vc] { vc->dismiss(false); });
      }
    }
    if (m.kind == ModifierKind::alert) {
      Window* w = window();
      bool want = m.presented.get();
      if (w && want && !e->alertIndex) {
        AlertRecord record;
        record.title = m.text1;
        record.message = m.text2;
        auto binding = m.presented;
        for (const auto& b : m.buttons) {
          AlertAction a;
          a.title = b.title;
          a.style = b.role == AlertButton::Role::cancel ? AlertActionStyle::cancel
                    : b.role == AlertButton::Role::destructive ? AlertActionStyle::destructive
                                                               : AlertActionStyle::defaultStyle;
          auto action = b.action;
          a.handler = [binding, action] {
            binding.set(false);
            if (action) action();
          };
          record.actions.push_back(std::move(a));
        }
        if (record.actions.empty()) record.actions.push_back({"OK", AlertActionStyle::defaultStyle, [binding] { binding.set(false); }});
        w->system().alerts.push_back(std::move(record));
        e->alertIndex = w->system().alerts.size() - 1;
      } else if (!want && e->alertIndex) {
        if (w && *e->alertIndex < w->system().alerts.size()) w->system().alerts[*e->alertIndex].dismissed = true;
        e->alertIndex.reset();
      }
    }
  }
  auto work = std::move(afterPass_);
  afterPass_.clear();
  for (auto& fn : work) fn();
}

Size HostingView::sizeThatFits(Size size) const {
  auto* self = const_cast<HostingView*>(this);
  if (self->dirty_ || !rootElement_) self->evaluate();
  ++gPass;
  std::optional<double> w = size.width > 0 ? std::optional<double>(size.width) : std::nullopt;
  std::optional<double> h = size.height > 0 ? std::optional<double>(size.height) : std::nullopt;
  return passesOf(*self).measure(*rootElement_, {w, h});
}

Size HostingView::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void HostingController::loadView() {
  setView(std::make_shared<HostingView>(root_));
}

void HostingController::setRoot(Node root) {
  root_ = root;
  if (isViewLoaded()) hostingView().setRoot(std::move(root));
}

bool ShapeView::pointInside(Point p) const { return bounds().contains(p); }

}  // namespace zorb::ui
