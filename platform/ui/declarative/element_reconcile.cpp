// Evaluation: nodes become elements with views, events and state.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/host_passes.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/declarative/overloaded.h"
#include "platform/ui/declarative/text_environment.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/view_change_journal.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/hover_gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
// Whether a touch on `e` where none of its content is passes on to what
// lies beneath: an empty node, a view that takes no touches, or one that
// says so.
bool passesEmptyTouches(const Element& e) {
  if (e.node && e.node->kind == NodeKind::empty) return true;
  const auto* view = dynamic_cast<const NodeView*>(e.view.get());
  return view && (!view->isUserInteractionEnabled() || view->emptyPassesTouches);
}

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

// The text size of an element's text: the traits' size within the
// environment's limit, if any.
ContentSizeCategory textCategory(const Environment& env, const TraitCollection& traits) {
  auto it = env.values.find(kDynamicTypeRangeEnvironmentName);
  if (it == env.values.end()) return traits.preferredContentSizeCategory;
  const auto* range = std::any_cast<std::optional<DynamicTypeRange>>(&it->second);
  return clampedCategory(traits.preferredContentSizeCategory, range ? *range : std::nullopt);
}

// The explicit identity of a node: the first .id() in its modifier chain.
std::optional<std::string> explicitId(const NodeImpl* n) {
  for (; n && n->kind == NodeKind::modifier; n = n->child.get()) {
    if (auto* id = n->modifierAs<modifiers::Id>()) return id->id;
  }
  return std::nullopt;
}

// Children of stacks and layouts, with groups spliced in and empty nodes
// dropped (they take no space and no spacing).
void flatten(const std::vector<Node>& in, std::vector<std::shared_ptr<const NodeImpl>>& out) {
  for (const auto& n : in) {
    if (n.impl().kind == NodeKind::group) {
      flatten(n.impl().children(), out);
    } else if (n.impl().kind != NodeKind::empty) {
      out.push_back(n.shared());
    }
  }
}



// Whether `next` changes an environment exactly as `was` did (both of the
// same modifier kind).
// Both nodes give the same id to the same content node.
bool sameIdAround(const NodeImpl& was, const NodeImpl& next) {
  if (was.kind != NodeKind::modifier || next.kind != NodeKind::modifier || was.child != next.child) return false;
  const auto* a = was.modifierAs<modifiers::Id>();
  const auto* b = next.modifierAs<modifiers::Id>();
  return a && b && a->id == b->id;
}

bool sameEnvironmentEffect(const Modifier& was, const Modifier& next) {
  if (was.index() != next.index()) return false;
  return was.visit(
      [&](const auto& a) {
        using M = std::decay_t<decltype(a)>;
        const M& b = *next.getIf<M>();
        if constexpr (std::is_same_v<M, modifiers::ForegroundColor> || std::is_same_v<M, modifiers::ShapeFill> ||
                      std::is_same_v<M, modifiers::Tint>) {
          return a.color == b.color;
        } else if constexpr (std::is_same_v<M, modifiers::ShapeStroke>) {
          return a.color == b.color && a.lineWidth == b.lineWidth && a.style == b.style;
        } else if constexpr (std::is_same_v<M, modifiers::Font>) {
          return a.font == b.font;
        } else if constexpr (std::is_same_v<M, modifiers::FontWeight>) {
          return a.weight == b.weight;
        } else if constexpr (std::is_same_v<M, modifiers::LineLimit>) {
          return a.lines == b.lines;
        } else if constexpr (std::is_same_v<M, modifiers::MultilineTextAlignment>) {
          return a.alignment == b.alignment;
        } else if constexpr (std::is_same_v<M, modifiers::TruncationMode>) {
          return a.mode == b.mode;
        } else if constexpr (std::is_same_v<M, modifiers::Disabled>) {
          return a.disabled == b.disabled;
        } else if constexpr (std::is_same_v<M, modifiers::Environment>) {
          return a.key == b.key && a.equal && b.equal && a.value.type() == b.value.type() && a.equal(a.value, b.value);
        } else if constexpr (std::is_same_v<M, modifiers::Animation>) {
          return a.animation == b.animation;
        } else {
          return true;  // the environment only learns the modifier's kind
        }
      });
}

// What an element must visit on every evaluation, and how long its sizes hold.
bool isLive(const NodeImpl& n) {
  switch (n.kind) {
    case NodeKind::hosted: return static_cast<bool>(n.details().update);
    case NodeKind::toggle:
    case NodeKind::textField: return true;
    // Presenters stay listed with the host while their elements live.
    case NodeKind::modifier:
      return n.modifierAs<modifiers::Preference>() || n.modifierAs<modifiers::OnPreferenceChange>();
    default: return false;
  }
}

void updateSubtreeFlags(Element& e) {
  const NodeImpl& n = *e.node;
  e.liveBelow = isLive(n);
  e.preferencesBelow = n.kind == NodeKind::geometry ||
                       (n.kind == NodeKind::modifier &&
                        (n.modifierAs<modifiers::Preference>() || n.modifierAs<modifiers::OnPreferenceChange>()));
  e.placedByMore = n.kind == NodeKind::geometry || n.kind == NodeKind::customLayout || n.kind == NodeKind::scroll ||
                   n.modifierAs<modifiers::IgnoresSafeArea>() != nullptr;
  e.spacerLike = n.kind == NodeKind::spacer ||
                 (!e.children.empty() &&
                  (n.kind == NodeKind::modifier || (n.kind == NodeKind::component && e.children.size() == 1)) &&
                  e.firstChild->spacerLike);
  e.layoutPriority = 0;
  for (const NodeImpl* k = &n; k && k->kind == NodeKind::modifier; k = k->child.get()) {
    if (const auto* lp = k->modifierAs<modifiers::LayoutPriority>()) {
      e.layoutPriority = lp->priority;
      break;
    }
  }
  // A geometry reader's content is evaluated where it is placed, and its
  // size depends on the proposal alone.
  if (n.kind == NodeKind::geometry) return;
  auto add = [&](const Element& c) {
    e.placedByMore = e.placedByMore || c.placedByMore;
    e.liveBelow = e.liveBelow || c.liveBelow;
    e.preferencesBelow = e.preferencesBelow || c.preferencesBelow;
  };
  if (const Element* only = e.onlyChild()) {
    add(*only);
  } else {
    for (const auto& c : e.children) add(*c);
  }
  if (e.secondary) add(*e.secondary);
}

// How many of a stack's next children have their new nodes fetched ahead.
constexpr std::size_t kNodeLookahead = 6;
// How many nodes of one child are read to fetch those below them.
constexpr std::size_t kNodeBudget = 16;

// Fetches the nodes `depth` levels below `n`: a modifier's content and
// secondary content one level down, a container's list of children one
// level down and the children in it two. Reads only the levels above,
// which earlier calls fetched: called for each of a stack's next children,
// the nearer one level deeper, the nodes of the child evaluated next have
// come in level by level by the time they are read. A tree made anew is
// read once, just after it was made: once it outgrows the caches, each of
// its nodes would otherwise be a wait on memory, one after another down
// each child. `budget` bounds the nodes read. A hint only.
void prefetchNodesBelow(const NodeImpl& n, std::size_t depth, std::size_t& budget) {
  if (budget == 0) return;
  --budget;
  if (depth == 0) {
    __builtin_prefetch(&n);
    __builtin_prefetch(reinterpret_cast<const char*>(&n) + ElementStorage::kLineSize);
    return;
  }
  if (n.kind == NodeKind::modifier) {
    if (n.child) prefetchNodesBelow(*n.child, depth - 1, budget);
    const auto* content = secondaryContent(*n.mod());
    if (content && *content) prefetchNodesBelow(**content, depth - 1, budget);
    return;
  }
  if (n.children().empty()) return;
  if (depth == 1) {
    __builtin_prefetch(n.children().data());
    return;
  }
  for (const Node& c : n.children()) prefetchNodesBelow(c.impl(), depth - 2, budget);
}

void prefetchNodesAhead(std::span<const std::shared_ptr<const NodeImpl>> nodes, std::size_t i) {
  for (std::size_t k = 1; k <= kNodeLookahead && i + k < nodes.size(); ++k) {
    std::size_t budget = kNodeBudget;
    prefetchNodesBelow(*nodes[i + k], kNodeLookahead - k, budget);
  }
}

std::unique_ptr<Element> makeElement(Element* parent, const std::string& key) {
  auto e = std::make_unique<Element>();
  e->parent = parent;
  e->key = key;
  e->path = parent ? parent->path + "/" + key : key;
  return e;
}
}  // namespace

EnvironmentRef HostPasses::modified(const EnvironmentRef& env, const Modifier& m) {
  for (const MadeEnvironment& made : madeEnvironments_) {
    if (made.from == env && sameEnvironmentEffect(made.modifier, m)) return made.made;
  }
  std::shared_ptr<Environment> out;  // a copy, made by the first change
  auto edit = [&]() -> Environment& {
    if (!out) out = std::make_shared<Environment>(*env);
    return *out;
  };
  m.visit(Overloaded{[&](const modifiers::ForegroundColor& x) { edit().foreground = x.color; },
                     [&](const modifiers::ShapeFill& x) { edit().shapeFill = x.color; },
                     [&](const modifiers::ShapeStroke& x) {
                       Environment& o = edit();
                       o.shapeStroke = x.color;
                       o.strokeWidth = x.lineWidth;
                       o.strokeStyle = x.style;
                     },
                     [&](const modifiers::Font& x) { edit().font = x.font; },
                     [&](const modifiers::FontWeight& x) { edit().weight = x.weight; },
                     [&](const modifiers::LineLimit& x) { edit().lineLimit = x.lines; },
                     [&](const modifiers::MultilineTextAlignment& x) { edit().textAlignment = x.alignment; },
                     [&](const modifiers::TruncationMode& x) { edit().truncation = x.mode; },
                     [&](const modifiers::Tint& x) { edit().tint = x.color; },
                     [&](const modifiers::Disabled& x) { edit().enabled = env->enabled && !x.disabled; },
                     [&](const modifiers::Environment& x) { edit().values[x.key] = x.value; },
                     [&](const modifiers::Animation& x) { edit().animation = x.animation; },
                     [](const auto&) {}});
  // .resizable() reaches only the image it wraps.
  bool resizable = m.holds<modifiers::Resizable>();
  if (!out && resizable == env->resizable) return env;
  edit().resizable = resizable;
  // Environment values and watched animation values may be anything (an
  // object the tree holds, say): not kept here past the tree that holds them.
  if (m.holds<modifiers::Environment>() || m.holds<modifiers::Animation>()) return out;
  MadeEnvironment made{env, m, out};
  if (madeEnvironments_.size() < kMadeEnvironments) {
    madeEnvironments_.push_back(std::move(made));
  } else {
    madeEnvironments_[nextMadeEnvironment_] = std::move(made);
    nextMadeEnvironment_ = (nextMadeEnvironment_ + 1) % kMadeEnvironments;
  }
  return out;
}

bool HostPasses::sameKind(const NodeImpl& was, const NodeImpl& next) {
  if (was.kind != next.kind) return false;
  // A component is the same one only when its body is the same function
  // (the same lambda of the same place in the code): another component in
  // its place has other state slots, and starts afresh.
  if (was.kind == NodeKind::component) return was.body().target_type() == next.body().target_type();
  // Likewise a hosted view is kept only for a node that makes it the same
  // way: another node's update may take it for a view of another class.
  if (was.kind == NodeKind::hosted) return was.details().make.target_type() == next.details().make.target_type();
  if (was.kind != NodeKind::modifier) return true;
  if (was.modIndex != next.modIndex) return false;
  const auto* a = was.modifierAs<modifiers::Gesture>();
  const auto* b = next.modifierAs<modifiers::Gesture>();
  return !a || (a->gesture.kind == b->gesture.kind && a->gesture.count == b->gesture.count &&
                a->gesture.minimumDuration == b->gesture.minimumDuration &&
                a->gesture.minimumDistance == b->gesture.minimumDistance &&
                a->gesture.simultaneous == b->gesture.simultaneous);
}

EnvironmentRef HostPasses::rootEnvironment(const TraitCollection& traits, const Window* window) {
  if (const EnvironmentRef& inherited = host_.inheritedEnvironment()) {
    // The surroundings' environment as it is, but for the flag that reaches
    // only the image it wraps.
    if (rootInherited_ != inherited) {
      rootInherited_ = inherited;
      if (inherited->resizable) {
        auto env = std::make_shared<Environment>(*inherited);
        env->resizable = false;
        rootEnvironment_ = env;
      } else {
        rootEnvironment_ = inherited;
      }
    }
    return rootEnvironment_;
  }
  if (!rootEnvironment_ || rootInherited_ ||
      rootEnvironment_->font != Font::preferred(TextStyle::body, traits.preferredContentSizeCategory) ||
      rootEnvironmentStale(window)) {
    rootInherited_ = nullptr;
    auto env = std::make_shared<Environment>();
    env->font = Font::preferred(TextStyle::body, traits.preferredContentSizeCategory);
    if (window) {
      env->values = window->environmentValues();
      rootWindow_ = window;
      rootRevision_ = window->environmentRevision();
    } else if (rootEnvironment_) {
      env->values = rootEnvironment_->values;  // a host out of its window keeps what it had
    }
    rootEnvironment_ = env;
  }
  return rootEnvironment_;
}

bool HostPasses::rootEnvironmentStale(const Window* window) const {
  if (const EnvironmentRef& inherited = host_.inheritedEnvironment()) return rootInherited_ != inherited;
  if (rootInherited_) return true;
  return window && (rootWindow_ != window || rootRevision_ != window->environmentRevision());
}

void HostPasses::reconcile(Element& e, const std::shared_ptr<const NodeImpl>& node,
                           const EnvironmentRef& env) {
  // The same node in the same environment, with nothing dirty below, makes
  // the same elements and views: keep them (and their measurements). So
  // does an id put again around the same content (a list naming kept rows).
  if (e.view && e.given == env && !e.dirty && !e.dirtyBelow && !traitsChanged &&
      (e.node == node || (e.node && sameIdAround(*e.node, *node)))) {
    e.setNode(node);
    refresh(e);
    return;
  }
  bool changed = e.node != node;
  bool created = !e.view;
  // The environment this element handed down before, still right for an
  // unchanged environment and an equal modifier.
  EnvironmentRef before = !created && e.given == env ? e.env : nullptr;
  std::shared_ptr<const NodeImpl> was = std::move(e.node);
  e.setNode(node);
  e.env = env;
  e.given = env;
  e.dirtyBelow = false;
  clearMeasurements(e);
  const NodeImpl& n = *node;
  if (n.kind != NodeKind::component) e.dirty = false;
  // The same modifier, or one equal in effect to the one before, hands down
  // the same environment. The same node counts even where its value has no
  // == (a closure put in the environment).
  const bool sameEffect = n.kind == NodeKind::modifier && before && was &&
                          (was == node || sameEnvironmentEffect(*was->mod(), *n.mod()));
  // Nothing below reads the node this element held: let it go now, while
  // the lines just read of it are still in the caches. Held to the end, an
  // old tree would be freed a whole subtree at a time once every node of
  // it had left the caches; let go here, each node goes as its element is
  // evaluated (its children's elements still hold them).
  was.reset();
  switch (n.kind) {
    case NodeKind::component: {
      if (changed || e.dirty || !e.bodyResult || traitsChanged) {
        BuildContext ctx(e, host_);
        e.dirty = false;
        e.bodyResult = n.body()(ctx).shared();
        ++host_.bodyCounter();
      }
      reconcileChildren(e, {&e.bodyResult, 1}, env);
      break;
    }
    case NodeKind::modifier: {
      EnvironmentRef inner = sameEffect ? before : modified(env, *n.mod());
      e.env = inner;
      reconcileChildren(e, {&n.child, 1}, inner);
      if (const auto* content = secondaryContent(*n.mod())) {
        reconcileOne(e.secondary, e, "secondary", *content, inner);
      } else if (e.secondary) {
        destroy(*e.secondary);
        e.secondary.reset();
      }
      break;
    }
    case NodeKind::stack:
    case NodeKind::group:
    case NodeKind::customLayout: {
      if (!changed && before) {
        // The same node in the same environment, evaluated again for what
        // is dirty below: its children are the elements it made before,
        // each for the node it holds. Only those with something dirty
        // below are evaluated; the others are visited as unchanged.
        for (auto& c : e.children) {
          if (c->view && c->given == env && !c->dirty && !c->dirtyBelow && !traitsChanged) {
            refresh(*c);
            continue;
          }
          const std::shared_ptr<const NodeImpl> kept = c->node;
          reconcile(*c, kept, env);
        }
        break;
      }
      std::vector<std::shared_ptr<const NodeImpl>> kids;
      flatten(n.children(), kids);
      reconcileChildren(e, kids, env);
      break;
    }
    case NodeKind::scroll:
    case NodeKind::button:
    case NodeKind::toggle: {
      EnvironmentRef inner = env;
      if (n.kind == NodeKind::button && !env->foreground) {
        if (before) {
          inner = before;  // tinted from the same environment before
        } else {
          auto tinted = std::make_shared<Environment>(*env);
          tinted->foreground = env->tint.value_or(Color::system(SystemColor::systemBlue));
          if (!env->enabled) tinted->foreground = Color::system(SystemColor::tertiaryLabel);
          inner = tinted;
        }
        e.env = inner;
      }
      std::vector<std::shared_ptr<const NodeImpl>> kids;
      for (const auto& c : n.children()) kids.push_back(c.shared());
      if (n.kind == NodeKind::button && !kids.empty()) {
        // A style draws the label with the pressed state the control tracks.
        auto style = env->values.find(kButtonStyleEnvironmentKey);
        if (style != env->values.end()) {
          bool pressed = e.view && static_cast<NodeControl&>(*e.view).isHighlighted();
          kids = {(*std::any_cast<ButtonStyle>(&style->second))({n.children().front(), pressed}).shared()};
        }
      }
      reconcileChildren(e, kids, inner);
      break;
    }
    default:
      break;
  }
  ensureView(e);
  configureView(e);
  syncSubviews(e);
  updateSubtreeFlags(e);
  // The kind first: the list lies in a line of the element that other
  // kinds never read.
  if ((n.kind == NodeKind::hosted || n.kind == NodeKind::textField || n.kind == NodeKind::customLayout) &&
      !e.sizedLeaves) {
    e.sizedLeaves = &sizedLeaves_;
    e.sizedLeafIndex = sizedLeaves_.size();
    sizedLeaves_.push_back(&e);
  }
  if (n.kind == NodeKind::modifier) {
    applyModifierEvents(e, created, changed);
    if (n.modifierAs<modifiers::Preference>() || n.modifierAs<modifiers::OnPreferenceChange>()) {
      usesPreferences = true;
    }
    if (n.modifierAs<modifiers::Presentation>() || n.modifierAs<modifiers::Alert>()) {
      if (std::find(presenters.begin(), presenters.end(), &e) == presenters.end()) presenters.push_back(&e);
    }
  }
}

void HostPasses::refresh(Element& e) {
  if (!e.liveBelow) return;
  const NodeImpl& n = *e.node;
  // In the order a full evaluation visits them: content first.
  if (n.kind != NodeKind::geometry) {
    for (auto& c : e.children) refresh(*c);
    if (e.secondary) refresh(*e.secondary);
  }
  switch (n.kind) {
    case NodeKind::hosted:
    case NodeKind::toggle:
    case NodeKind::textField: configureView(e); break;
    case NodeKind::modifier:
      if (n.modifierAs<modifiers::Preference>() || n.modifierAs<modifiers::OnPreferenceChange>()) {
        usesPreferences = true;
      }
      break;
    default: break;
  }
}

void HostPasses::reconcileOne(std::unique_ptr<Element>& slot, Element& parent, const std::string& key,
                              const std::shared_ptr<const NodeImpl>& node, const EnvironmentRef& env) {
  if (slot && (slot->key != key || !sameKind(*slot->node, *node))) {
    retire(*slot);
    slot.reset();
  }
  if (!slot) slot = makeElement(&parent, key);
  reconcile(*slot, node, env);
}

void HostPasses::reconcileChildren(Element& e, std::span<const std::shared_ptr<const NodeImpl>> nodes,
                                   const EnvironmentRef& env) {
  auto keyOf = [](const NodeImpl& node, std::size_t i) {
    auto id = explicitId(&node);
    return id ? "id:" + *id : "#" + std::to_string(i) + kindName(node);
  };
  // Most evaluations find each child where it was, with its key and kind:
  // those are evaluated where they lie in the list, which then stays as it
  // is. Made anew at each evaluation, each element's list would be one more
  // block taken from the heap and one given back, both scattered over
  // memory in a large tree.
  std::size_t inPlace = 0;
  Element* const only = e.onlyChild();
  for (; inPlace < nodes.size() && inPlace < e.children.size(); ++inPlace) {
    Element& c = only ? *only : *e.children[inPlace];
    const NodeImpl& node = *nodes[inPlace];
    if (c.key != keyOf(node, inPlace) || !sameKind(*c.node, node)) break;
    const bool hasNext = inPlace + 1 < nodes.size();
    prefetchAhead(e, inPlace, Ahead::evaluation, hasNext ? nodes[inPlace + 1].get() : nullptr, &env);
    prefetchNodesAhead(nodes, inPlace);
    reconcile(c, nodes[inPlace], env);
  }
  if (inPlace == nodes.size() && inPlace == e.children.size()) {
    e.firstChild = e.children.empty() ? nullptr : e.children.front().get();
    return;
  }
  std::vector<std::unique_ptr<Element>> old = std::move(e.children);
  e.children.clear();
  e.firstChild = nullptr;
  e.children.reserve(nodes.size());
  for (std::size_t i = 0; i < inPlace; ++i) e.children.push_back(std::move(old[i]));
  // The other children mostly keep their places too: each is first looked
  // for where it was, and the others by key, through an index made at the
  // first miss.
  std::unordered_map<std::string_view, std::size_t> byKey;
  bool indexed = false;
  for (std::size_t i = inPlace; i < nodes.size(); ++i) {
    std::string key = keyOf(*nodes[i], i);
    std::unique_ptr<Element>* found = nullptr;
    if (i < old.size() && old[i] && old[i]->key == key) {
      found = &old[i];
    } else {
      if (!indexed) {
        byKey.reserve(old.size());
        for (std::size_t j = 0; j < old.size(); ++j) {
          if (old[j]) byKey.emplace(old[j]->key, j);
        }
        indexed = true;
      }
      auto it = byKey.find(key);
      if (it != byKey.end() && old[it->second]) found = &old[it->second];
    }
    std::unique_ptr<Element> child;
    if (found && sameKind(*(*found)->node, *nodes[i])) {
      child = std::move(*found);
    } else {
      child = makeElement(&e, key);
    }
    reconcile(*child, nodes[i], env);
    e.children.push_back(std::move(child));
  }
  e.firstChild = e.children.empty() ? nullptr : e.children.front().get();
  for (auto& gone : old) {
    if (gone) retire(*gone);
  }
}

void HostPasses::retire(Element& e) {
  // The transition and the animation of the modifiers at the top of what leaves.
  const modifiers::Transition* t = nullptr;
  std::shared_ptr<View> effectView;
  for (Element* m = &e; m && m->node && m->node->kind == NodeKind::modifier;
       m = m->children.empty() ? nullptr : m->children.front().get()) {
    const NodeImpl& n = *m->node;
    if (!t && (t = n.modifierAs<modifiers::Transition>())) effectView = m->view;
    if (const auto* a = n.modifierAs<modifiers::Animation>(); a && !a->equal && a->animation && !implicitAnimation) {
      implicitAnimation = a->animation;
    }
  }
  if (t && !t->transition.removal.empty() && e.view && e.view->superview() && host_.window()) {
    departing.push_back({e.view, t->transition, effectView});
    keepViews_ = true;
    destroy(e);
    keepViews_ = false;
    return;
  }
  destroy(e);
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
  // A view kept alive elsewhere must not call back into this element.
  if (e.gesture && e.view) e.view->removeGestureRecognizer(e.gesture.get());
  if (auto* control = dynamic_cast<NodeControl*>(e.view.get())) control->onPressingChanged = nullptr;
  if (e.view && !keepViews_) e.view->removeFromSuperview();
  if (e.node && (e.node->modifierAs<modifiers::Presentation>() || e.node->modifierAs<modifiers::Alert>())) {
    presenters.erase(std::remove(presenters.begin(), presenters.end(), &e), presenters.end());
  }
}

void HostPasses::ensureView(Element& e) {
  if (e.view) return;
  const NodeImpl& n = *e.node;
  switch (n.kind) {
    case NodeKind::text: {
      auto l = std::make_shared<Label>();
      // The host measures the text again whenever it changes and places
      // it: a new text lays out neither the label nor the view around it,
      // and a pass over a tree of unchanged frames visits none of them.
      l->setSizedFromOutside(true);
      e.view = l;
      break;
    }
    case NodeKind::image: e.view = std::make_shared<ImageView>(); break;
    case NodeKind::shape: e.view = std::make_shared<ShapeView>(); break;
    case NodeKind::scroll: e.view = std::make_shared<ScrollView>(); break;
    case NodeKind::button: e.view = std::make_shared<NodeControl>("Button"); break;
    case NodeKind::toggle: e.view = std::make_shared<NodeControl>("Toggle"); break;
    case NodeKind::textField:
      if (n.details().multiline) {
        e.view = std::make_shared<zorb::ui::TextView>();
      } else {
        e.view = std::make_shared<zorb::ui::TextField>();
      }
      break;
    case NodeKind::progress:
      if (n.details().progressValue) {
        e.view = std::make_shared<NodeView>("ProgressView");
      } else {
        auto spinner = std::make_shared<ActivityIndicatorView>();
        spinner->startAnimating();
        e.view = spinner;
      }
      break;
    case NodeKind::hosted:
      e.view = n.details().make ? n.details().make() : View::make();
      e.zPositioned = true;  // a view made elsewhere may come with a z position of its own
      break;
    case NodeKind::modifier: {
      auto v = std::make_shared<NodeView>(std::string("Modifier"));
      e.view = v;
      break;
    }
    default: e.view = std::make_shared<NodeView>(kindName(n)); break;
  }
}

namespace {

// Changes the layer only when the value differs: handing out the layer to
// write counts as a change of the view's drawing, and every pass configures
// each view it reaches again. An element whose view is given a z position
// other than 0 is marked as one that may have one.
void setZPosition(Element& e, double z) {
  View& v = *e.view;
  if (z != 0) e.zPositioned = true;
  if (std::as_const(v).layer().zPosition != z) v.layer().zPosition = z;
}

}  // namespace

void HostPasses::configureView(Element& e) {
  const NodeImpl& n = *e.node;
  const Environment& env = *e.env;
  View& v = *e.view;
  switch (n.kind) {
    case NodeKind::text: {
      auto& l = static_cast<Label&>(v);
      Font f = env.font.forCategory(textCategory(env, host_.currentTraits()));
      if (env.weight) f = f.withWeight(*env.weight);
      l.setFont(f);
      l.textColor = env.foreground.value_or(Color::system(SystemColor::label));
      // Links take the tint, as the platform's declarative text draws them.
      l.linkColor = env.tint.value_or(Color::system(SystemColor::systemBlue));
      l.setNumberOfLines(env.lineLimit);
      l.textAlignment = env.textAlignment;
      l.setLineBreakMode(env.lineLimit == 0 ? LineBreakMode::byWordWrapping : env.truncation);
      {
        auto it = env.values.find(minimumScaleFactorKey().name);
        const double* factor = it == env.values.end() ? nullptr : std::any_cast<double>(&it->second);
        l.setMinimumScaleFactor(factor ? *factor : 1);
        l.setAdjustsFontSizeToFitWidth(factor && *factor < 1);
      }
      {
        auto it = env.values.find(lineSpacingKey().name);
        const double* spacing = it == env.values.end() ? nullptr : std::any_cast<double>(&it->second);
        l.setLineSpacing(spacing ? *spacing : 0);
      }
      // The accessibility label follows the text, which is read out (and
      // copied) only when it changed: every evaluation configures each
      // label it reaches again, most of them with the text they hold. A
      // plain text's node holds its string alone; it becomes an attributed
      // string here, for the label.
      if (const std::string* plain = n.plainText()) {
        AttributedString text(*plain);
        if (!(l.attributedText() == text)) {
          l.setAttributedText(std::move(text));
          l.setAccessibilityLabel(l.text());
        }
      } else if (const AttributedString* text = n.attributedText(); !(l.attributedText() == *text)) {
        l.setAttributedText(*text);
        l.setAccessibilityLabel(l.text());
      }
      l.setIsAccessibilityElement(true);
      break;
    }
    case NodeKind::image: {
      auto& iv = static_cast<ImageView&>(v);
      // Symbols take the weight of the font around them.
      const Image& image = n.details().image;
      iv.setImage(image.isSymbol() && env.weight ? image.withSymbolWeight(*env.weight) : image);
      iv.setContentMode(ContentMode::scaleToFill);
      iv.setTintColor(env.foreground);
      break;
    }
    case NodeKind::color: v.setBackgroundColor(n.color()); break;
    case NodeKind::shape: {
      auto& s = static_cast<ShapeView&>(v);
      s.setShape(n.shape());
      s.strokeColor = env.shapeStroke;
      s.lineWidth = env.strokeWidth;
      s.strokeStyle = env.strokeStyle;
      s.fillColor = env.shapeStroke && !env.shapeFill ? std::nullopt
                                                       : std::optional<Color>(env.shapeFill.value_or(
                                                             env.foreground.value_or(Color::system(SystemColor::label))));
      break;
    }
    case NodeKind::divider: v.setBackgroundColor(Color::system(SystemColor::separator)); break;
    case NodeKind::button: {
      auto& c = static_cast<NodeControl&>(v);
      c.setEnabled(env.enabled);
      auto action = n.details().action;
      c.onPrimary = action;
      HostingView* host = &host_;
      Element* self = &e;
      c.onPressingChanged = [host, self, pressing = n.details().pressing](bool isPressed) {
        host->markDirty(*self);  // a style redraws the label
        if (pressing) pressing(isPressed);
      };
      break;
    }
    case NodeKind::toggle: {
      auto& c = static_cast<NodeControl&>(v);
      c.setEnabled(env.enabled);
      c.isOn = n.details().boolBinding.get();
      c.setAccessibilityValue(c.isOn ? "1" : "0");
      auto binding = n.details().boolBinding;
      c.onPrimary = [binding] { binding.set(!binding.get()); };
      if (env.tint) c.onColor = *env.tint;
      break;
    }
    case NodeKind::textField: {
      auto* input = dynamic_cast<TextInput*>(&v);
      input->placeholder = n.details().title;
      std::string value = n.details().stringBinding.get();
      if (input->text() != value) input->setText(value);
      struct Sync : TextInputDelegate {
        Binding<std::string> binding;
        void didChange(View& view) override { binding.set(dynamic_cast<TextInput&>(view).text()); }
      };
      auto sync = std::make_shared<Sync>();
      sync->binding = n.details().stringBinding;
      // The delegate lives as long as the view: keep it in a gesture-free slot.
      e.layoutCache = std::shared_ptr<TextInputDelegate>(sync);
      input->inputDelegate = sync;
      if (auto* field = dynamic_cast<zorb::ui::TextField*>(&v)) {
        Font f = env.font.forCategory(textCategory(env, host_.currentTraits()));
        field->font = f;
        field->setEnabled(env.enabled);
      } else if (auto* tv = dynamic_cast<zorb::ui::TextView*>(&v)) {
        tv->font = env.font;
      }
      v.setAccessibilityLabel(n.details().title);
      break;
    }
    case NodeKind::progress:
      if (auto* bar = dynamic_cast<NodeView*>(&v)) {
        const NodeDetails& d = n.details();
        double total = d.progressTotal > 0 ? d.progressTotal : 1;
        bar->progress = std::clamp(d.progressValue.value_or(0) / total, 0.0, 1.0);
        if (env.tint) bar->progressColor = *env.tint;
      }
      break;
    case NodeKind::hosted:
      if (auto* nested = dynamic_cast<HostingView*>(&v); nested && nested->inheritsEnvironment) {
        nested->setInheritedEnvironment(e.env);
      }
      if (n.details().update) n.details().update(v);
      break;
    case NodeKind::modifier: {
      auto& nv = static_cast<NodeView&>(v);
      // Modifiers around a content shape (a gesture outside it, say) take
      // touches only where the shape does.
      nv.hitsThroughContent = false;
      const Element* content = e.onlyChild();
      if (!n.modifierAs<modifiers::ContentShape>() && content) {
        const auto* inner = dynamic_cast<const NodeView*>(content->view.get());
        const auto* shape = dynamic_cast<const ShapeView*>(inner);
        nv.hitsThroughContent = inner && (inner->contentShape || inner->hitsThroughContent || (shape && shape->isStrokeOnly()));
      }
      // Offset content is touched where it is drawn: the place it moved
      // away from (or content that takes no touch) leaves the touch to
      // what lies beneath.
      if (n.modifierAs<modifiers::Offset>()) nv.hitsThroughContent = true;
      // A plain modifier around a stack is as empty as the stack where
      // none of its content is: a background or an overlay beside it, or
      // what lies beneath, takes the touch there.
      // A background or an overlay leaves it empty only where it is empty
      // itself (an overlay that shows nothing at the moment, say).
      nv.emptyPassesTouches = false;
      if (!n.modifierAs<modifiers::ContentShape>() && content) {
        const bool secondaryEmpty =
            !e.secondary || n.modifierAs<modifiers::Mask>() || passesEmptyTouches(*e.secondary);
        nv.emptyPassesTouches = secondaryEmpty && passesEmptyTouches(*content);
      }
      const Modifier& m = *n.mod();
      m.visit(Overloaded{[&](const modifiers::Opacity& x) { v.setAlpha(x.opacity); },
                         [&](const modifiers::ZIndex& x) {
                           // The index orders the node among its container's
                           // children: the components and modifiers wrapping
                           // it up to there take it too (a wrapper's one child
                           // joins its children once it is configured).
                           setZPosition(e, x.value);
                           for (Element* p = e.parent; p && p->view && p->children.size() <= 1 &&
                                                       (p->node->kind == NodeKind::modifier ||
                                                        p->node->kind == NodeKind::component);
                                p = p->parent) {
                             setZPosition(*p, x.value);
                           }
                         },
                         [&](const modifiers::Hidden&) { v.setHidden(true); },
                         [&](const modifiers::AllowsHitTesting& x) { v.setUserInteractionEnabled(x.enabled); },
                         [&](const modifiers::ContentShape& x) {
                           if (nv.contentShape) {
                             *nv.contentShape = x.shape;
                           } else {
                             nv.contentShape = std::make_unique<ShapeSpec>(x.shape);
                           }
                         },
                         [&](const modifiers::Blur& x) { nv.blurRadius = x.radius; },
                         [&](const modifiers::HueRotation& x) {
                           // A hue that turns redraws the view as a move does.
                           if (x.radians != nv.hueRotation && ViewChangeJournal::listening()) {
                             ViewChangeJournal::noteChange(v);
                           }
                           nv.hueRotation = x.radians;
                         },
                         [&](const modifiers::DrawingGroup&) { nv.drawingGroup = true; },
                         [&](const modifiers::ContentTransition& x) { nv.contentTransition = x.transition; },
                         [&](const modifiers::SymbolEffect& x) {
                           nv.symbolEffect = x.effect;
                           nv.symbolEffectActive = x.isActive;
                         },
                         [&](const modifiers::BlendMode& x) { nv.blendMode = x.mode; },
                         [&](const modifiers::CoordinateSpace& x) { nv.coordinateSpaceName = x.name; },
                         [&](const modifiers::ClipShape&) { v.setClipsToBounds(true); },
                         // The views below (hosted ones too) inherit it as their tint colour.
                         [&](const modifiers::Tint& x) { v.setTintColor(x.color); },
                         [&](const modifiers::Shadow& x) {
                           const Layer& now = std::as_const(v).layer();
                           const Point offset{x.x, x.y};
                           if (now.shadowColor != x.color || now.shadowOpacity != 1 || now.shadowRadius != x.radius ||
                               now.shadowOffset != offset) {
                             Layer& layer = v.layer();
                             layer.shadowColor = x.color;
                             layer.shadowOpacity = 1;
                             layer.shadowRadius = x.radius;
                             layer.shadowOffset = offset;
                           }
                         },
                         [&](const modifiers::Accessibility& x) {
                           if (!x.label.empty()) {
                             v.setAccessibilityLabel(x.label);
                             v.setIsAccessibilityElement(true);
                           }
                           if (!x.identifier.empty()) v.setAccessibilityIdentifier(x.identifier);
                           if (x.hidden) v.setIsAccessibilityElement(false);
                         },
                         [](const auto&) {}});
      break;
    }
    case NodeKind::stack:
    case NodeKind::spacer:
    case NodeKind::geometry:
      // Stacks, spacers and geometry readers draw nothing of their own: a
      // touch on their empty space passes on.
      static_cast<NodeView&>(v).emptyPassesTouches = true;
      break;
    default: break;
  }
  // A component or modifier stands for its one child among its container's
  // children, and so takes the child's z index (its children are
  // configured before it).
  if ((n.kind == NodeKind::component || (n.kind == NodeKind::modifier && !n.modifierAs<modifiers::ZIndex>())) &&
      e.onlyChild() && e.firstChild->view) {
    // Both at 0 unless one of them was given another: the views' layers
    // are read only then.
    const Element& child = *e.firstChild;
    if (e.zPositioned || child.zPositioned) setZPosition(e, std::as_const(*child.view).layer().zPosition);
  }
  // A component draws nothing of its own: it is as empty as its content.
  if (n.kind == NodeKind::component) {
    if (auto* nv = dynamic_cast<NodeView*>(&v)) {
      nv->emptyPassesTouches = e.onlyChild() && passesEmptyTouches(*e.firstChild);
    }
  }
}

void HostPasses::syncSubviews(Element& e) {
  bool secondaryBehind = false;
  bool secondaryIsMask = e.node->modifierAs<modifiers::Mask>() != nullptr;
  if (e.secondary) {
    secondaryBehind = e.node->modifierAs<modifiers::Background>() != nullptr;
    if (secondaryIsMask && std::as_const(*e.view).layer().mask != e.secondary->view) e.view->layer().mask = e.secondary->view;
  }
  if (e.node->kind == NodeKind::hosted) return;
  // The views wanted, in order: a background's behind the children's, any
  // other secondary content's in front. Read from the elements as they are
  // compared, with no list of their own to make for each element.
  const bool secondaryIsSubview = e.secondary && !secondaryIsMask;
  const std::size_t first = secondaryIsSubview && secondaryBehind ? 1 : 0;
  const std::size_t count = e.children.size() + (secondaryIsSubview ? 1 : 0);
  const Element* only = e.onlyChild();
  auto wanted = [&](std::size_t i) -> View* {
    if (i >= first && i - first < e.children.size()) return (only ? only : e.children[i - first].get())->view.get();
    return e.secondary->view.get();
  };
  View& parent = *e.view;
  for (std::size_t i = 0; i < count; ++i) {
    View* want = wanted(i);
    const auto& subs = parent.subviews();
    // The one view wanted, and a subview of this one, which has no other:
    // in place, known without reading the list of subviews, a block of
    // its own.
    if (count == 1 && subs.size() == 1 && want->superview() == &parent) continue;
    // Views of the control itself (a button's own label) stay below ours.
    if (i < subs.size() && subs[i].get() == want) continue;
    parent.insertSubview(want->sharedSelf(), i);
  }
}

void HostPasses::applyModifierEvents(Element& e, bool created, bool changed) {
  HostingView& host = host_;
  const Modifier& m = *e.node->mod();
  m.visit(Overloaded{[&](const modifiers::OnAppear& x) {
                       if (created) host.afterPass().push_back(x.action);
                     },
                     [&](const modifiers::OnDisappear& x) { e.disappear = x.action; },
                     [&](const modifiers::Transition& x) {
                       if (created && !x.transition.insertion.empty()) inserted.push_back({e.view, x.transition, e.view});
                     },
                     [&](const modifiers::Animation& x) {
                       if (!x.equal) {
                         // No value: the node made or changed animates.
                         if ((created || changed) && x.animation && !implicitAnimation) {
                           implicitAnimation = x.animation;
                         }
                         return;
                       }
                       if (e.animationValue && !x.equal(*e.animationValue, x.value) && x.animation &&
                           !implicitAnimation) {
                         implicitAnimation = x.animation;
                       }
                       e.animationValue = x.value;
                     },
                     [&](const modifiers::OnChange& x) {
                       if (e.changeValue && !x.equal(*e.changeValue, x.value)) {
                         host.afterPass().push_back([action = x.action, before = *e.changeValue,
                                                     after = x.value] { action(before, after); });
                       }
                       e.changeValue = x.value;
                     },
                     [&](const modifiers::OnReceive& x) {
                       if (created && x.subscribe) e.unsubscribe = x.subscribe();
                     },
                     [&](const modifiers::Task& x) {
                       if (created) startTask(e, x);
                     },
                     [&](const modifiers::ContextMenu& x) { attachContextMenu(e, x); },
                     [&](const modifiers::Gesture& x) {
                       if (created) attachGesture(e, x.gesture);
                     },
                     [](const auto&) {}});
}

void HostPasses::startTask(Element& e, const modifiers::Task& task) {
  if (Window* w = host_.window()) {
    auto timer = std::make_shared<TimerHandle>(w->timeline().schedule(0, task.work));
    e.taskCancel = [timer, cancel = task.cancel] {
      timer->cancel();
      if (cancel) cancel();
    };
  } else {
    host_.afterPass().push_back(task.work);
    e.taskCancel = task.cancel;
  }
}

void HostPasses::attachContextMenu(Element& e, const modifiers::ContextMenu& menu) {
  // The interaction asks the element's current builder through a holder it
  // sees weakly, so a view that outlives the element shows nothing.
  using Builder = std::function<std::shared_ptr<Menu>()>;
  auto* held = std::any_cast<std::shared_ptr<Builder>>(&e.layoutCache);
  if (!held) {
    auto holder = std::make_shared<Builder>();
    e.layoutCache = holder;
    held = std::any_cast<std::shared_ptr<Builder>>(&e.layoutCache);
    ContextMenuInteraction::attach(*e.view, [weak = std::weak_ptr<Builder>(holder)]() -> std::shared_ptr<Menu> {
      auto builder = weak.lock();
      return builder && *builder ? (*builder)() : nullptr;
    });
  }
  **held = menu.menu;
}

void HostPasses::attachGesture(Element& e, const Gesture& gesture) {
  Element* self = &e;
  std::shared_ptr<GestureRecognizer> g;
  switch (gesture.kind) {
    case Gesture::Kind::tap: {
      auto t = std::make_shared<TapGestureRecognizer>();
      t->numberOfTapsRequired = gesture.count;
      g = t;
      break;
    }
    case Gesture::Kind::longPress: {
      auto l = std::make_shared<LongPressGestureRecognizer>();
      l->minimumPressDuration = gesture.minimumDuration;
      g = l;
      break;
    }
    case Gesture::Kind::drag: {
      auto p = std::make_shared<PanGestureRecognizer>();
      p->hysteresis = gesture.minimumDistance;
      g = p;
      break;
    }
    case Gesture::Kind::magnification: g = std::make_shared<PinchGestureRecognizer>(); break;
    case Gesture::Kind::hover: g = std::make_shared<HoverGestureRecognizer>(); break;
  }
  g->followsWheel = gesture.followsWheel;
  if (gesture.simultaneous) {
    g->shouldRecognizeSimultaneously = [](GestureRecognizer&) { return true; };
    g->cancelsTouchesInView = false;
  }
  g->addAction([self](GestureRecognizer& r) {
    // Tearing the element down takes the recognizer off its view; a touch
    // the window still tracks may end it later, and then nothing answers.
    if (!r.view()) return;
    // The callbacks of the element's latest evaluation answer.
    const auto* current = self->node->modifierAs<modifiers::Gesture>();
    if (!current) return;
    const Gesture& cur = current->gesture;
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
        d.predictedEndTranslation = {d.translation.x + d.velocity.x * 0.25, d.translation.y + d.velocity.y * 0.25};
        if ((r.state() == GestureState::began || r.state() == GestureState::changed) && cur.onDragChanged) {
          cur.onDragChanged(d);
        }
        if (r.state() == GestureState::ended && cur.onDragEnded) cur.onDragEnded(d);
        break;
      }
      case Gesture::Kind::hover:
        if (r.state() == GestureState::began && cur.onHoverChanged) cur.onHoverChanged(true);
        if (r.state() == GestureState::ended && cur.onHoverChanged) cur.onHoverChanged(false);
        break;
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
}

}  // namespace zorb::ui
