// Measuring and placing elements, custom-layout subviews and geometry proxies.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/host_passes.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/declarative/overloaded.h"
#include "platform/ui/declarative/scroll_targets.h"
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
bool isInf(double v) { return v >= kInf / 2; }
bool vertical(StackKind k) { return k == StackKind::vertical; }
// Whether a modifier measures its content otherwise than at its own
// proposal: the others measure as their content does.
bool sizesOwnContent(const Element& e) {
  switch (e.modIndex) {
    case Element::modifierIndex<modifiers::Padding>():
    case Element::modifierIndex<modifiers::Frame>():
    case Element::modifierIndex<modifiers::FlexFrame>():
    case Element::modifierIndex<modifiers::FixedSize>():
    case Element::modifierIndex<modifiers::AspectRatio>():
    case Element::modifierIndex<modifiers::SafeAreaInset>(): return true;
    default: return false;
  }
}

// How many elements from a stack's next child on are fetched ahead: a row
// of a list and its content, about.
constexpr std::size_t kPrefetchedElements = 12;

// Fetches what a pass reads of the views and nodes of `e` and the elements
// below it, in the order a pass visits them, up to `budget` elements.
// Evaluation and measuring read of a view its first line, its list of
// subviews (which a view that does not start on a line may carry into the
// next), where it lies, its layer's first line and the line where the
// view's own fields end and a subclass's begin (evaluation reads that of
// the content of every wrapper, measuring that of a text); and of the
// elements, beyond the first lines the caller fetched, the line of their
// key and environments and their list of children (of more than one: a
// single child is reached without it), which evaluation reads of every
// element it reaches (the key before anything else, to match the element
// with its new node). Placing reads of a view where it lies alone (its
// mark, at the geometry's start, and of a view that moved its bounds,
// centre and transform, which span that line and the next, and the
// layer's anchor point), and of the nodes
// none that the element keeps what placing needs of (texts, stacks and
// modifiers): fetching the rest for it would only take the room of what
// it reads among the misses the processor has in flight. Reads the
// elements alone, which the caller has fetched before.
void prefetchViewsBelow(const Element& e, std::size_t& budget, HostPasses::Ahead pass) {
  if (budget == 0) return;
  --budget;
  const bool placing = pass == HostPasses::Ahead::placing;
  if (const View* v = e.view.get()) {
    const auto* geometry = reinterpret_cast<const char*>(static_cast<const ViewGeometry*>(v));
    if (placing) {
      __builtin_prefetch(geometry);
      __builtin_prefetch(geometry + ElementStorage::kLineSize - 1);
      __builtin_prefetch(&v->layer());
    } else {
      const auto* subviews = reinterpret_cast<const char*>(&v->subviews());
      __builtin_prefetch(v);
      __builtin_prefetch(subviews + sizeof(v->subviews()) - 1);
      __builtin_prefetch(geometry);
      __builtin_prefetch(&v->layer());
      __builtin_prefetch(reinterpret_cast<const char*>(v) + sizeof(View) - 1);
    }
  }
  if (!placing) {
    __builtin_prefetch(e.node.get());
    __builtin_prefetch(&e.key);
  } else if (e.kind != NodeKind::text && e.kind != NodeKind::stack && e.kind != NodeKind::modifier) {
    __builtin_prefetch(e.node.get());
  }
  if (const Element* only = e.onlyChild()) {
    // Reached without its list (Element::onlyChild), which is not fetched.
    prefetchViewsBelow(*only, budget, pass);
  } else {
    __builtin_prefetch(e.children.data());
    for (const auto& c : e.children) prefetchViewsBelow(*c, budget, pass);
  }
  if (e.secondary) prefetchViewsBelow(*e.secondary, budget, pass);
}

}  // namespace

// Before a stack's child `i` is measured, placed or evaluated, the child
// after the next and the elements made right after it (most often those
// below it) are fetched, and so are the views and nodes below the next
// child, whose elements the step before fetched: in a stack longer than
// the caches hold, each would otherwise be a wait on memory, one after
// another down its subtree. A hint only.
// A next child the pass keeps as it is (evaluated with the same node and
// nothing dirty, measured with measurements that hold, placed where it
// was) is not gone below: fetching its subtree would read a dozen
// elements that the pass reads none of, most of the work of a pass over a
// long list of which one row changed.
void HostPasses::prefetchAhead(const Element& stack, std::size_t i, Ahead ahead, const NodeImpl* nextNode,
                               const EnvironmentRef* env) const {
  if (i + 1 >= stack.children.size()) return;
  const Element& next = *stack.children[i + 1];
  bool kept = false;
  switch (ahead) {
    case Ahead::evaluation:
      // The node first: a new one, as a rebuilt tree gives every element,
      // settles it without reading further lines of the element.
      kept = nextNode && next.node.get() == nextNode && !next.dirty && !next.dirtyBelow && !traitsChanged &&
             next.view && env && next.given == *env;
      break;
    case Ahead::measuring:
      kept = next.cacheCount > 0 && next.failedPass != pass;
      break;
    case Ahead::placing:
      kept = next.placed && next.failedPass != pass && !regionsChanged;
      break;
  }
  // In a run of kept children the one after the next is most likely kept
  // too, and read no further than its own element.
  if (i + 2 < stack.children.size()) {
    ElementStorage::prefetch(stack.children[i + 2].get(), kept ? 1 : kPrefetchedElements, 2);
  }
  if (kept) return;
  std::size_t budget = kPrefetchedElements;
  prefetchViewsBelow(next, budget, ahead);
}

namespace {

// What a frame offers its child, and the frame's own size around the
// child's answer.
ProposedSize frameChildProposal(const modifiers::Frame& f, const ProposedSize& p) {
  return {f.width ? f.width : p.width, f.height ? f.height : p.height};
}

Size frameResult(const modifiers::Frame& f, const ProposedSize&, Size child) {
  return {f.width.value_or(child.width), f.height.value_or(child.height)};
}

ProposedSize frameChildProposal(const modifiers::FlexFrame& f, const ProposedSize& p) {
  auto axis = [](std::optional<double> prop, std::optional<double> lo, std::optional<double> ideal,
                 std::optional<double> hi) -> std::optional<double> {
    if (!prop) return ideal;
    double v = *prop;
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
  };
  return {axis(p.width, f.minWidth, f.idealWidth, f.maxWidth), axis(p.height, f.minHeight, f.idealHeight, f.maxHeight)};
}

// A flexible frame takes the proposal clamped between its bounds; a missing
// bound is the child's own size.
Size frameResult(const modifiers::FlexFrame& f, const ProposedSize& p, Size child) {
  auto axis = [](std::optional<double> prop, double childLen, std::optional<double> lo, std::optional<double> ideal,
                 std::optional<double> hi) {
    double want = prop ? *prop : ideal.value_or(childLen);
    double low = lo.value_or(childLen);
    double high = hi.value_or(childLen);
    if (lo && !hi) high = std::max(low, childLen);
    if (hi && !lo) low = std::min(high, childLen);
    return std::max(low, std::min(want, high));
  };
  return {axis(p.width, child.width, f.minWidth, f.idealWidth, f.maxWidth),
          axis(p.height, child.height, f.minHeight, f.idealHeight, f.maxHeight)};
}
}  // namespace

// --- Measuring ---------------------------------------------------------------

void HostPasses::clearMeasurements(Element& e) {
  e.placed = false;
  e.cacheCount = 0;
  e.cacheNext = 0;
  e.stackPass = -1;
}

bool HostPasses::measurementsHold(Element& e) { return e.failedPass != pass; }

bool HostPasses::leafHolds(Element& e) {
  // A hosted view that answers for its own size keeps its measurements
  // while it keeps the bounds its last measuring left and asks for no
  // layout; the others (text fields, custom layouts, hosted views sized by
  // their own measures) measure again at every pass.
  // A hosted view sized by default is asked again for every proposal it
  // answered: its measurements hold when each answer stays the same. (It
  // is asked at each pass as it always was, as some views set themselves
  // up as they are measured.)
  if (e.sizesItself && !std::isnan(e.hostedBounds.width())) {
    return e.view->bounds() == e.hostedBounds && !e.view->needsLayout();
  }
  if (e.kind == NodeKind::hosted && !e.sizesItself && e.cacheCount > 0) {
    bool same = true;
    for (std::size_t i = 0; i < e.cacheCount; ++i) {
      same = defaultHostedSize(e, e.cache[i].first.proposal()) == e.cache[i].second && same;
    }
    return same;
  }
  return false;
}

void HostPasses::beginPass() {
  ++pass;
  // Each leaf's element and view lie far apart from the next one's in a
  // large tree: both are fetched a few leaves ahead.
  for (std::size_t i = 0; i < sizedLeaves_.size(); ++i) {
    if (i + 8 < sizedLeaves_.size()) __builtin_prefetch(sizedLeaves_[i + 8]);
    if (i + 4 < sizedLeaves_.size()) __builtin_prefetch(sizedLeaves_[i + 4]->view.get());
    Element* leaf = sizedLeaves_[i];
    if (leafHolds(*leaf)) continue;
    for (Element* p = leaf; p && p->failedPass != pass; p = p->parent) {
      if (p != leaf && p->node && p->node->kind == NodeKind::geometry) break;
      p->failedPass = pass;
    }
  }
}

Size HostPasses::measure(Element& e, const ProposedSize& p) {
  if (e.cachePass != pass) {
    if (!measurementsHold(e)) {
      clearMeasurements(e);
    } else if (e.stackPass >= 0) {
      e.stackPass = pass;  // the children's sizes of the kept measurement hold too
    }
    e.cachePass = pass;
  }
  if (e.cacheStack != e.enclosingStack) {
    // Spacers and dividers take their size from the stack they are in.
    e.cacheCount = 0;
    e.cacheNext = 0;
    e.cacheStack = e.enclosingStack;
  }
  const KeptProposal asked(p);
  const std::uint8_t tag = asked.tag();
  if (e.kind == NodeKind::stack && !measuringFromOutside) e.lastAsked = asked;
  for (std::size_t i = 0; i < e.cacheCount; ++i) {
    if (e.cacheTags[i] == tag && e.cache[i].first == asked) return e.cache[i].second;
  }
  Size s = measureUncached(e, p);
  std::size_t slot = e.cacheNext;
  if (e.cacheCount < e.cache.size()) {
    slot = e.cacheCount++;
  } else {
    e.cacheNext = static_cast<std::uint8_t>((e.cacheNext + 1) % e.cache.size());
  }
  e.cache[slot] = {asked, s};
  e.cacheTags[slot] = tag;
  return s;
}

Size HostPasses::measureUncached(Element& e, const ProposedSize& p) {
  const NodeImpl& n = *e.node;
  switch (e.kind) {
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
      Size s = n.details().image.size();
      if (!e.env->resizable) return s;
      return {p.width ? *p.width : s.width, p.height ? *p.height : s.height};
    }
    case NodeKind::color:
    case NodeKind::shape:
    case NodeKind::geometry:
      return {p.width ? *p.width : metrics::kUnspecifiedFlexibleLength,
              p.height ? *p.height : metrics::kUnspecifiedFlexibleLength};
    case NodeKind::spacer: {
      double minimum = n.length().value_or(metrics::kSpacerMinLength);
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
      const auto& options = n.details().scrollOptions;
      const EdgeInsets m = options ? options->contentMargins : EdgeInsets{};
      auto less = [](std::optional<double> length, double by) {
        return length ? std::optional<double>(std::max(0.0, *length - by)) : std::nullopt;
      };
      Size content = measure(*e.children[0], v ? ProposedSize{less(p.width, m.left + m.right), std::nullopt}
                                               : ProposedSize{std::nullopt, less(p.height, m.top + m.bottom)});
      return {p.width.value_or(content.width + m.left + m.right), p.height.value_or(content.height + m.top + m.bottom)};
    }
    case NodeKind::button:
      return e.children.empty() ? Size{} : measure(*e.children[0], p);
    case NodeKind::toggle: {
      // The label as wide as it is placed, beside the switch: a label that
      // wraps there is measured with all its lines.
      const double beside = metrics::kStackSpacing + metrics::kToggleWidth;
      const std::optional<double> labelWidth =
          p.width ? std::optional<double>(std::max(0.0, *p.width - beside)) : std::nullopt;
      Size label = e.children.empty() ? Size{} : measure(*e.children[0], {labelWidth, p.height});
      double w = p.width.value_or(label.width + beside);
      return {w, std::max(label.height, metrics::kToggleHeight)};
    }
    case NodeKind::textField: {
      Size s = e.view->sizeThatFits({p.width.value_or(0), 0});
      if (!n.details().multiline) return {p.width.value_or(s.width), s.height};
      // A text area takes the height it is offered, as an editor does, so
      // the whole box a frame gives it takes the taps that focus it; its
      // text, when longer, asks for more.
      return {p.width.value_or(s.width), p.height ? std::max(s.height, *p.height) : s.height};
    }
    case NodeKind::progress:
      if (!n.details().progressValue) return {metrics::kProgressCircleSize, metrics::kProgressCircleSize};
      return {p.width.value_or(metrics::kUnspecifiedFlexibleLength), metrics::kProgressBarHeight};
    case NodeKind::customLayout: {
      std::vector<LayoutSubview> subs;
      for (auto& c : e.children) subs.push_back({c.get(), &host_});
      return n.details().layout->sizeThatFits(p, subs, e.layoutCache);
    }
    case NodeKind::hosted: {
      if (n.details().sizeThatFits) {
        if (std::optional<Size> answered = n.details().sizeThatFits(p, *e.view)) {
          e.hostedBounds = e.view->bounds();
          return *answered;
        }
        // Sized by the view's own measures: the bounds never match again,
        // so the measurement lasts this pass.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        e.hostedBounds = Rect{nan, nan, nan, nan};
      }
      return defaultHostedSize(e, p);
    }
    case NodeKind::modifier: return measureModifier(e, p);
  }
  return {};
}

Size HostPasses::defaultHostedSize(Element& e, const ProposedSize& p) {
  Size intrinsic = e.view->intrinsicContentSize();
  Size fit = e.view->sizeThatFits({p.width.value_or(0), p.height.value_or(0)});
  double w = intrinsic.width != kNoIntrinsicMetric ? intrinsic.width : p.width.value_or(fit.width);
  double h = intrinsic.height != kNoIntrinsicMetric ? intrinsic.height : p.height.value_or(fit.height);
  return {w, h};
}

// The stack algorithm: spacing comes off the top; then children are offered
// space in groups of falling layout priority, and inside a group the least
// flexible child (smallest difference between its largest and smallest
// size along the axis) is offered its share first. Each later child shares
// what the earlier ones left. Lower groups keep their minimum sizes.
// Spacers come last in their group and share only what the other children
// leave: those are offered their shares with just the spacers' minimum
// lengths held back, so a text beside a spacer gets its ideal width when it
// fits instead of an equal split with the spacer.
Size HostPasses::measureStack(Element& e, const ProposedSize& p, std::vector<Size>* out) {
  const StackKind stack = e.stackKind;
  std::size_t count = e.children.size();
  std::vector<Size> sizes(count);
  if (count == 0) {
    if (out) *out = sizes;
    return {};
  }
  // Each child learns the stack it is in as it is first measured, not in
  // a walk of its own: in a long stack the walk would read every child
  // once more, each a cache miss once the stack outgrows the caches. (A
  // child's measurement reads only its own.)
  if (stack == StackKind::depth) {
    Size total;
    for (std::size_t i = 0; i < count; ++i) {
      e.children[i]->enclosingStack = stack;
      prefetchAhead(e, i, Ahead::measuring);
      sizes[i] = measure(*e.children[i], p);
      total = {std::max(total.width, sizes[i].width), std::max(total.height, sizes[i].height)};
    }
    if (out) *out = sizes;
    e.stackPass = pass;
    e.stackProposal = KeptProposal(p);
    e.stackResult = total;
    e.stackSizes = std::move(sizes);
    return total;
  }
  bool v = vertical(stack);
  const double spacing = e.lengths.spacing;
  double totalSpacing = spacing * static_cast<double>(count - 1);
  std::optional<double> along = v ? p.height : p.width;
  std::optional<double> cross = v ? p.width : p.height;
  auto proposal = [&](std::optional<double> a) {
    return v ? ProposedSize{cross, a} : ProposedSize{a, cross};
  };
  auto alongOf = [&](Size s) { return v ? s.height : s.width; };
  auto crossOf = [&](Size s) { return v ? s.width : s.height; };

  if (!along) {
    for (std::size_t i = 0; i < count; ++i) {
      e.children[i]->enclosingStack = stack;
      prefetchAhead(e, i, Ahead::measuring);
      sizes[i] = measure(*e.children[i], proposal(std::nullopt));
    }
  } else {
    std::vector<double> minimum(count), flexibility(count), priority(count);
    std::vector<bool> spacer(count);
    for (std::size_t i = 0; i < count; ++i) {
      e.children[i]->enclosingStack = stack;
      prefetchAhead(e, i, Ahead::measuring);
      double lo = alongOf(measure(*e.children[i], proposal(0.0)));
      double hi = alongOf(measure(*e.children[i], proposal(kInf)));
      minimum[i] = lo;
      flexibility[i] = hi - lo;
      spacer[i] = e.children[i]->spacerLike;
      priority[i] = e.children[i]->layoutPriority;
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    auto before = [&](std::size_t a, std::size_t b) {
      if (priority[a] != priority[b]) return priority[a] > priority[b];
      if (spacer[a] != spacer[b]) return !spacer[a];
      return flexibility[a] < flexibility[b];
    };
    // Children mostly come in order already (rows alike in priority and
    // flexibility): a stable sort would keep them as they are.
    if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
    double remaining = *along - totalSpacing;
    std::size_t i = 0;
    while (i < count) {
      std::size_t j = i;
      while (j < count && priority[order[j]] == priority[order[i]]) ++j;
      std::size_t firstSpacer = i;  // the group's spacers follow its other children
      while (firstSpacer < j && !spacer[order[firstSpacer]]) ++firstSpacer;
      double reserved = 0, spacersMinimum = 0;
      for (std::size_t k = j; k < count; ++k) reserved += minimum[order[k]];
      for (std::size_t k = firstSpacer; k < j; ++k) spacersMinimum += minimum[order[k]];
      double available = remaining - reserved;
      // The minimum lengths of the group's children after each one.
      std::vector<double> laterMinimum(j - i + 1, 0.0);
      for (std::size_t k = j; k-- > i;) laterMinimum[k - i] = laterMinimum[k - i + 1] + minimum[order[k]];
      for (std::size_t k = i; k < j; ++k) {
        std::size_t c = order[k];
        double held = k < firstSpacer ? spacersMinimum : 0;
        std::size_t sharers = (k < firstSpacer ? firstSpacer : j) - k;
        // An equal share, but never so much that the later children could
        // not keep their minimum lengths: a child that cannot shrink to its
        // share (a fixed text) then takes its length from flexible earlier
        // ones instead of pushing the row past its width.
        double share = std::max(0.0, std::min((available - held) / static_cast<double>(sharers),
                                              available - laterMinimum[k - i + 1]));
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
  e.stackPass = pass;
  e.stackProposal = KeptProposal(p);
  e.stackResult = result;
  e.stackSizes = std::move(sizes);
  return result;
}

Size HostPasses::measureModifier(Element& e, const ProposedSize& p) {
  if (!e.firstChild) return {};
  Element& child = *e.firstChild;
  child.enclosingStack = e.enclosingStack;
  // Most modifiers measure as their content does: those need not read the
  // modifier (one more cache miss each in a large tree).
  if (!sizesOwnContent(e)) return measure(child, p);
  // A padding's insets are kept in the element: it measures without
  // reaching its node.
  if (e.modIndex == Element::modifierIndex<modifiers::Padding>()) {
    auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
      if (!v) return std::nullopt;
      return std::max(0.0, *v - by);
    };
    const EdgeInsets& insets = e.lengths.insets;
    Size s = measure(child, {shrink(p.width, insets.horizontal()), shrink(p.height, insets.vertical())});
    return Size{s.width + insets.horizontal(), s.height + insets.vertical()};
  }
  auto frame = [&](const auto& f) { return frameResult(f, p, measure(child, frameChildProposal(f, p))); };
  return e.mod->visit(
      Overloaded{
          [&](const modifiers::Frame& x) { return frame(x); },
          [&](const modifiers::FlexFrame& x) { return frame(x); },
          [&](const modifiers::FixedSize& x) {
            return measure(child, {x.horizontal ? std::nullopt : p.width, x.vertical ? std::nullopt : p.height});
          },
          [&](const modifiers::AspectRatio& x) {
            Size ideal = measure(child, {});
            double r = x.ratio.value_or(ideal.height > 0 ? ideal.width / ideal.height : 1);
            if (r <= 0) r = 1;
            ProposedSize q;
            if (p.width && p.height) {
              double w = x.fill ? std::max(*p.width, *p.height * r) : std::min(*p.width, *p.height * r);
              q = {w, w / r};
            } else if (p.width) {
              q = {*p.width, *p.width / r};
            } else if (p.height) {
              q = {*p.height * r, *p.height};
            } else {
              q = {ideal.width, ideal.width / r};
            }
            return measure(child, q);
          },
          [&](const modifiers::SafeAreaInset& x) {
            Size inset = e.secondary ? measure(*e.secondary, {p.width, std::nullopt}) : Size{};
            double used = inset.height + x.spacing;
            Size main = measure(
                child, {p.width, p.height ? std::optional<double>(std::max(0.0, *p.height - used)) : std::nullopt});
            return Size{std::max(main.width, inset.width), main.height + used};
          },
          [&](const auto&) { return measure(child, p); }});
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

namespace {

// The first stack at or below an element, through modifiers, groups and
// components.
Element* firstStack(Element& e) {
  if (e.node && e.node->kind == NodeKind::stack) return &e;
  if (e.node && e.node->kind == NodeKind::scroll) return nullptr;
  for (auto& c : e.children) {
    if (Element* found = firstStack(*c)) return found;
  }
  return nullptr;
}

// The nearest view at or below an element.
View* viewOf(Element& e) {
  if (e.view) return e.view.get();
  for (auto& c : e.children) {
    if (View* v = viewOf(*c)) return v;
  }
  return nullptr;
}

std::optional<std::string> idOf(const NodeImpl* n) {
  for (; n && n->kind == NodeKind::modifier; n = n->child.get()) {
    if (auto* id = n->modifierAs<modifiers::Id>()) return id->id;
  }
  return std::nullopt;
}

}  // namespace

void HostPasses::placeScrollTargets(Element& e, ScrollView& view) {
  std::vector<ScrollTargets::Target> targets;
  if (Element* stack = e.children.empty() ? nullptr : firstStack(*e.children[0])) {
    for (auto& child : stack->children) {
      std::optional<std::string> id = idOf(child->node.get());
      View* v = viewOf(*child);
      if (id && v) targets.push_back({*id, v->convert(v->bounds(), &view)});
    }
  }
  auto* coordinator = std::any_cast<std::shared_ptr<ScrollTargets>>(&e.layoutCache);
  if (!coordinator) {
    e.layoutCache = std::make_shared<ScrollTargets>();
    coordinator = std::any_cast<std::shared_ptr<ScrollTargets>>(&e.layoutCache);
    view.delegate = *coordinator;
  }
  (*coordinator)->update(view, *e.node->details().scrollOptions, e.node->axis == ScrollAxis::horizontal, std::move(targets));
}

bool HostPasses::insideScroll(const Element& e) {
  for (const Element* p = e.parent; p; p = p->parent) {
    if (p->node && p->node->kind == NodeKind::scroll) return true;
  }
  return false;
}

Rect HostPasses::growIntoUnsafeEdges(View& v, const Rect& f, EdgeSet edges, SafeAreaRegions regions) {
  // A frame that meets the end of the safe area (all its regions) on an
  // edge takes that edge, in the host's space, to where the regions it
  // keeps end: the host's edge when it keeps none; ignoring the keyboard's
  // region alone, the container's end; ignoring the container's alone, the
  // top of a shown keyboard. A frame already past the end of a region it
  // keeps (inside a view that ignores it) stays as it is there.
  Rect frame = f;
  const SafeAreaRegionInsets r = host_.unsafeRegions();
  const EdgeInsets safe = r.of(SafeAreaRegion::all);
  const EdgeInsets kept = r.of({SafeAreaRegion::all.bits & ~regions.bits});
  const Rect hostBounds = host_.bounds();
  const Rect inHost = v.superview()->convert(f, &host_);
  const double eps = 0.5;
  // How far the frame's edge goes out, `room` being its distance from
  // where the kept regions end.
  auto outwards = [](double room, double keptInset) { return keptInset > 0 ? std::max(0.0, room) : room; };
  if ((edges & Edge::top) && inHost.minY() <= hostBounds.minY() + safe.top + eps) {
    const double grow = outwards(inHost.minY() - (hostBounds.minY() + kept.top), kept.top);
    frame.origin.y -= grow;
    frame.size.height += grow;
  }
  if ((edges & Edge::bottom) && inHost.maxY() >= hostBounds.maxY() - safe.bottom - eps) {
    frame.size.height += outwards(hostBounds.maxY() - kept.bottom - inHost.maxY(), kept.bottom);
  }
  if ((edges & Edge::leading) && inHost.minX() <= hostBounds.minX() + safe.left + eps) {
    const double grow = outwards(inHost.minX() - (hostBounds.minX() + kept.left), kept.left);
    frame.origin.x -= grow;
    frame.size.width += grow;
  }
  if ((edges & Edge::trailing) && inHost.maxX() >= hostBounds.maxX() - safe.right - eps) {
    frame.size.width += outwards(hostBounds.maxX() - kept.right - inHost.maxX(), kept.right);
  }
  return frame;
}

void HostPasses::shareUnsafeOverlap(View& v) {
  // The parents sit inside the safe area and so report none: the view's
  // own overlap with the host's unsafe edges comes as added insets, which
  // its subviews (hosted views among them) then see as theirs.
  const Rect inHost = v.convert(v.bounds(), &host_);
  const Rect safe = host_.bounds().inset(host_.unsafeInsets());
  const double h = inHost.height(), w = inHost.width();
  const EdgeInsets overlap{std::clamp(safe.minY() - inHost.minY(), 0.0, h),
                           std::clamp(safe.minX() - inHost.minX(), 0.0, w),
                           std::clamp(inHost.maxY() - safe.maxY(), 0.0, h),
                           std::clamp(inHost.maxX() - safe.maxX(), 0.0, w)};
  const EdgeInsets added = v.additionalSafeAreaInsets();
  const EdgeInsets now = v.safeAreaInsets();
  const EdgeInsets inherited{now.top - added.top, now.left - added.left, now.bottom - added.bottom,
                             now.right - added.right};
  v.setAdditionalSafeAreaInsets({std::max(0.0, overlap.top - inherited.top),
                                 std::max(0.0, overlap.left - inherited.left),
                                 std::max(0.0, overlap.bottom - inherited.bottom),
                                 std::max(0.0, overlap.right - inherited.right)});
}

std::vector<Size> HostPasses::placedSizes(Element& e, Size size) {
  // A stack placed at the size that the last proposal it was asked for
  // answered lays its children out as that measurement did. That holds
  // also for one not asked in this pass, whose kept measurement its parent
  // would have asked for again.
  const bool kept = e.stackPass == pass || (e.stackPass >= 0 && e.cachePass != pass && measurementsHold(e));
  if (kept && !(e.stackProposal == e.lastAsked)) {
    for (std::size_t i = 0; i < e.cacheCount; ++i) {
      if (e.cache[i].first == e.lastAsked && e.cache[i].second == size) {
        measureStack(e, e.lastAsked.proposal(), nullptr);  // the children answer from their caches
        break;
      }
    }
  }
  if (kept && e.stackProposal == e.lastAsked && e.stackResult == size && e.stackSizes.size() == e.children.size()) {
    return e.stackSizes;
  }
  std::vector<Size> sizes;
  measureStack(e, {size.width, size.height}, &sizes);
  return sizes;
}

void HostPasses::place(Element& e, const Rect& f) {
  View& v = *e.view;
  // The same frame for a subtree unchanged since it was placed there, none
  // of whose views moved since: its measurements hold, so every frame
  // below comes out as it is.
  if (e.placed && e.placedAt == f && !regionsChanged && !v.geometryChangedSinceMark() && !e.placedByMore &&
      measurementsHold(e)) {
    return;
  }
  const auto* transform = e.modifierAs<modifiers::Transform>();
  const auto* ignoresSafeArea = e.modifierAs<modifiers::IgnoresSafeArea>();
  // A view placed at the frame it is given (all but those below) whose
  // mark is clear has not moved since it was last placed, at `placedAt`:
  // given that frame again, it is left as it is, without reading where it
  // lies (two lines of it more, in a tree larger than the caches).
  const bool unmoved = e.placed && !transform && !ignoresSafeArea && e.kind != NodeKind::scroll &&
                       e.kind != NodeKind::hosted && !v.geometryChangedSinceMark() && e.placedAt == f;
  const Rect old = unmoved ? f : v.frame();
  // A transformed view is placed untransformed: its frame sets the bounds'
  // size and the centre, which the transform leaves alone, so the transform
  // stays on and is set again below only if it changed. Taking it off for
  // the pass and putting it back would note the view as moved each time, and
  // a moved view keeps its subtree from being skipped in the next pass, so a
  // host laid out on every frame would change it on every frame. Only the
  // safe-area work, which measures the view where it lies, takes it off.
  if (transform) {
    if ((ignoresSafeArea && v.superview()) || e.kind == NodeKind::scroll) v.setTransform(AffineTransform::identity());
    v.setAnchorPoint(transform->anchor);
  }
  // The frame the view has without its transform.
  auto untransformedFrame = [&v] {
    const UnitPoint anchor = v.layer().anchorPoint;
    const Size s = v.bounds().size;
    return Rect{v.center().x - anchor.x * s.width, v.center().y - anchor.y * s.height, s.width, s.height};
  };
  Rect frame = f;
  if (ignoresSafeArea && v.superview()) {
    frame = growIntoUnsafeEdges(v, f, ignoresSafeArea->edges, ignoresSafeArea->regions);
  }
  // A scroll view reaching an unsafe edge along its axis extends through
  // the container's region there and insets its content by as much, so the
  // content can scroll fully into view past the status bar or the home
  // indicator. A shown keyboard's region it keeps clear of: all its content
  // then scrolls into view above the keyboard. One inside another scroll
  // view's content only meets the edge as it is scrolled.
  const bool scrollMeetsEdges = e.kind == NodeKind::scroll && host_.meetsUnsafeEdges() && v.superview() &&
                                !insideScroll(e);
  bool scrollAtStart = false;
  if (scrollMeetsEdges) {
    auto& sv = static_cast<ScrollView&>(v);
    scrollAtStart = sv.contentOffset() == sv.minimumContentOffset();
    frame = growIntoUnsafeEdges(v, f, e.node->axis == ScrollAxis::vertical ? Edge::vertical : Edge::horizontal,
                                SafeAreaRegion::container);
  }
  // A forced colour scheme's host is no boundary for the safe area: it
  // reaches through the unsafe edges it meets and lays its content out in
  // the frame it was given, so that its scroll views and backgrounds reach
  // the edges as they would without it. Its insets are how far it grew,
  // worked out here from this host's safe area rather than from where the
  // window puts it, so they hold for a host off screen as well. One inside
  // scroll content or inside a host that ignores the safe area keeps the
  // frame it is given.
  auto* schemeHost = e.kind == NodeKind::hosted ? dynamic_cast<ColorSchemeHostingView*>(&v) : nullptr;
  if (schemeHost) {
    std::optional<SafeAreaRegionInsets> reached;
    if (host_.meetsUnsafeEdges() && v.superview() && !insideScroll(e)) {
      frame = growIntoUnsafeEdges(v, f, Edge::all);
      const EdgeInsets grown{f.minY() - frame.minY(), f.minX() - frame.minX(), frame.maxY() - f.maxY(),
                             frame.maxX() - f.maxX()};
      // How far it grew stands for the container's region, but on an edge
      // a shown keyboard covers: there the keyboard's region takes what
      // the container's does not reach.
      const SafeAreaRegionInsets r = host_.unsafeRegions();
      auto container = [](double g, double c, double k) { return k > 0 ? std::min(g, c) : g; };
      auto keyboard = [](double g, double k) { return std::min(g, k); };
      reached = SafeAreaRegionInsets{
          {container(grown.top, r.container.top, r.keyboard.top), container(grown.left, r.container.left, r.keyboard.left),
           container(grown.bottom, r.container.bottom, r.keyboard.bottom),
           container(grown.right, r.container.right, r.keyboard.right)},
          {keyboard(grown.top, r.keyboard.top), keyboard(grown.left, r.keyboard.left),
           keyboard(grown.bottom, r.keyboard.bottom), keyboard(grown.right, r.keyboard.right)}};
    }
    schemeHost->setContainerInsets(reached);
  }
  if (!unmoved && (e.kind != NodeKind::hosted || untransformedFrame() != frame)) v.setFrame(frame);
  if ((ignoresSafeArea && v.superview()) || scrollMeetsEdges) shareUnsafeOverlap(v);
  if (animation && old != frame && !old.isEmpty()) {
    host_.recordFrameAnimation(pass, {e.path, old, frame, *animation});
  }
  Size size = frame.size;
  Rect local{0, 0, size.width, size.height};
  const NodeImpl& n = *e.node;
  switch (e.kind) {
    case NodeKind::stack: {
      std::vector<Size> sizes = placedSizes(e, size);
      const StackKind stack = e.stackKind;
      const Alignment alignment = e.keptAlignment.alignment();
      if (stack == StackKind::depth) {
        for (std::size_t i = 0; i < e.children.size(); ++i) place(*e.children[i], align(sizes[i], local, alignment));
        break;
      }
      bool vert = vertical(stack);
      const double spacing = e.lengths.spacing;
      double pos = 0;
      for (std::size_t i = 0; i < e.children.size(); ++i) {
        prefetchAhead(e, i, Ahead::placing);
        Size s = sizes[i];
        Rect r;
        if (vert) {
          double x = 0;
          if (alignment.horizontal == HorizontalAlignment::center) x = (size.width - s.width) / 2;
          if (alignment.horizontal == HorizontalAlignment::trailing) x = size.width - s.width;
          r = {x, pos, s.width, s.height};
          pos += s.height + spacing;
        } else {
          double y = 0;
          if (alignment.vertical == VerticalAlignment::center) y = (size.height - s.height) / 2;
          if (alignment.vertical == VerticalAlignment::bottom ||
              alignment.vertical == VerticalAlignment::lastTextBaseline) {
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
      const auto& options = n.details().scrollOptions;
      const EdgeInsets m = options ? options->contentMargins : EdgeInsets{};
      Size content = measure(*e.children[0], vert ? ProposedSize{std::max(0.0, size.width - m.left - m.right), std::nullopt}
                                                  : ProposedSize{std::nullopt, std::max(0.0, size.height - m.top - m.bottom)});
      auto& sv = static_cast<ScrollView&>(v);
      sv.showsVerticalScrollIndicator = n.details().showsIndicators;
      sv.showsHorizontalScrollIndicator = n.details().showsIndicators;
      // It bounces along its axis however little it holds, and leaves drags
      // across that axis to the views around it.
      sv.alwaysBounceVertical = vert;
      sv.alwaysBounceHorizontal = !vert;
      place(*e.children[0], {0, 0, content.width, content.height});
      sv.setContentSize(content);
      if (scrollMeetsEdges) {
        // A view resting at its start stays there as the edges' insets come.
        sv.updateAdjustedContentInset();
        if (scrollAtStart) sv.setContentOffset(sv.minimumContentOffset());
      }
      if (n.details().scrollOptions) placeScrollTargets(e, sv);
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
      Node content = n.details().geometry(proxy);
      reconcileChildren(e, {&content.shared(), 1}, e.env);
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
      n.details().layout->placeSubviews(local, {size.width, size.height}, subs, e.layoutCache);
      break;
    }
    case NodeKind::modifier: placeModifier(e, size); break;
    default: break;
  }
  if (transform) v.setTransform(transform->transform);
  if (const auto* clip = e.modifierAs<modifiers::ClipShape>()) {
    double r = 0;
    switch (clip->shape.kind) {
      case ShapeKind::roundedRectangle: r = clip->shape.cornerRadius; break;
      case ShapeKind::capsule:
      case ShapeKind::circle: r = std::min(size.width, size.height) / 2; break;
      default: break;
    }
    // Written only when it differs: handing out the layer counts as a change
    // of the view's drawing, and each pass places the view again.
    const CornerCurve curve = clip->shape.continuous ? CornerCurve::continuous : CornerCurve::circular;
    if (std::as_const(v).layer().cornerRadius != r || std::as_const(v).layer().cornerCurve != curve) {
      v.layer().cornerRadius = r;
      v.layer().cornerCurve = curve;
    }
  }
  e.placed = true;
  e.placedAt = f;
  v.clearGeometryMark();
}

void HostPasses::placeModifier(Element& e, Size size) {
  Rect local{0, 0, size.width, size.height};
  if (!e.firstChild) return;
  Element& child = *e.firstChild;
  // As in measureModifier, most modifiers place their content in their
  // own bounds without reading the modifier.
  if (!sizesOwnContent(e) && !e.secondary && !e.modifierAs<modifiers::Offset>()) {
    place(child, local);
    return;
  }
  // A padding's insets and a background's or an overlay's alignment are
  // kept in the element: those place without reaching their node.
  if (e.modIndex == Element::modifierIndex<modifiers::Padding>()) {
    place(child, local.inset(e.lengths.insets));
    return;
  }
  if (e.modIndex == Element::modifierIndex<modifiers::Background>() ||
      e.modIndex == Element::modifierIndex<modifiers::Overlay>()) {
    place(child, local);
    if (e.secondary) {
      Size s = measure(*e.secondary, {size.width, size.height});
      place(*e.secondary, align(s, local, e.keptAlignment.alignment()));
    }
    return;
  }
  const ProposedSize proposal{size.width, size.height};
  auto frame = [&](const auto& f) {
    place(child, align(measure(child, frameChildProposal(f, proposal)), local, f.alignment));
  };
  // Background, overlay and mask content take the child's bounds.
  auto placeSecondary = [&](std::optional<Alignment> alignment) {
    place(child, local);
    if (!e.secondary) return;
    Size s = measure(*e.secondary, proposal);
    place(*e.secondary, alignment ? align(s, local, *alignment) : local);
  };
  e.mod->visit(Overloaded{[&](const modifiers::Frame& x) { frame(x); },
                          [&](const modifiers::FlexFrame& x) { frame(x); },
                          [&](const modifiers::FixedSize& x) {
                            Size c = measure(child, {x.horizontal ? std::nullopt : std::optional<double>(size.width),
                                                     x.vertical ? std::nullopt : std::optional<double>(size.height)});
                            place(child, align(c, local, Alignment::center()));
                          },
                          [&](const modifiers::Offset& x) { place(child, local.offsetBy(x.x, x.y)); },
                          [&](const modifiers::AspectRatio&) {
                            Size c = measureModifier(e, proposal);
                            place(child, align(c, local, Alignment::center()));
                          },
                          [&](const modifiers::SafeAreaInset& x) {
                            Size inset = e.secondary ? measure(*e.secondary, {size.width, std::nullopt}) : Size{};
                            double mainHeight = std::max(0.0, size.height - inset.height - x.spacing);
                            bool top = x.edge & Edge::top;
                            place(child, {0, top ? inset.height + x.spacing : 0, size.width, mainHeight});
                            if (e.secondary) {
                              place(*e.secondary, {0, top ? 0 : size.height - inset.height, size.width, inset.height});
                            }
                          },
                          [&](const modifiers::Mask&) { placeSecondary(std::nullopt); },
                          [&](const auto&) { place(child, local); }});
}

void HostPasses::collectPreferences(
    Element& e, std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>>& out) {
  // A subtree without preference modifiers or geometry readers adds nothing.
  if (!e.preferencesBelow) return;
  std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>> mine;
  for (auto& c : e.children) collectPreferences(*c, mine);
  if (e.secondary) collectPreferences(*e.secondary, mine);
  if (const auto* preference = e.node->modifierAs<modifiers::Preference>()) {
    auto it = mine.find(preference->key);
    if (it == mine.end()) {
      mine[preference->key] = {preference->value, preference->reduce};
    } else {
      preference->reduce(it->second.first, preference->value);
    }
  }
  if (const auto* watch = e.node->modifierAs<modifiers::OnPreferenceChange>()) {
    auto it = mine.find(watch->key);
    if (it != mine.end()) {
      if (!e.lastPreference || !watch->equal(*e.lastPreference, it->second.first)) {
        e.lastPreference = it->second.first;
        host_.afterPass().push_back([action = watch->action, value = it->second.first] { action(value); });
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
    if (const auto* lp = k->modifierAs<modifiers::LayoutPriority>()) return lp->priority;
  }
  return 0;
}

Rect GeometryProxy::frame(const CoordinateSpace& space) const {
  Rect local{0, 0, size.width, size.height};
  if (!view) return local;
  switch (space.kind) {
    case CoordinateSpaceKind::local: return local;
    // The window's coordinates, as the platform's global space is, also
    // for a host nested in another (a colour scheme override's); a host
    // in no window answers in its own.
    case CoordinateSpaceKind::global: return view->convert(local, view->window() ? nullptr : hostView);
    case CoordinateSpaceKind::named:
      for (const View* v = view->superview(); v; v = v->superview()) {
        auto* nv = dynamic_cast<const NodeView*>(v);
        if (nv && nv->coordinateSpaceName == space.name) return view->convert(local, v);
      }
      return view->convert(local, hostView);
  }
  return local;
}

}  // namespace zorb::ui
