// Element: the host's persistent counterpart of a node: identity, state
// slots, the view made for it, the environment it sees, layout caches and
// the bookkeeping of its events. Internal to the declarative host.
//
// Lives on the main loop; owned by its parent element (the root by the host).
#pragma once

#include <any>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/declarative/element_storage.h"
#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

class GestureRecognizer;
class ViewController;

struct Environment {
  Font font = Font::preferred(TextStyle::body);
  std::optional<FontWeight> weight;
  std::optional<Color> foreground;
  std::optional<Color> tint;
  std::optional<Color> shapeFill;
  std::optional<Color> shapeStroke;
  double strokeWidth = 1;
  std::optional<StrokeStyle> strokeStyle;
  int lineLimit = 0;
  TextAlignment textAlignment = TextAlignment::natural;
  LineBreakMode truncation = LineBreakMode::byTruncatingTail;
  bool enabled = true;
  bool resizable = false;
  std::optional<Animation> animation;
  std::map<std::string, std::any> values;
};

// Environments are shared down the tree and copied only where a modifier
// changes one.
using EnvironmentRef = std::shared_ptr<const Environment>;

// A proposal as an element keeps it: two lengths, NaN where a length is not
// given. Half the size of a ProposedSize, so the measurements an element
// keeps take fewer cache lines.
struct KeptProposal {
  double width = std::numeric_limits<double>::quiet_NaN();
  double height = std::numeric_limits<double>::quiet_NaN();
  KeptProposal() = default;
  explicit KeptProposal(const ProposedSize& p)
      : width(p.width.value_or(std::numeric_limits<double>::quiet_NaN())),
        height(p.height.value_or(std::numeric_limits<double>::quiet_NaN())) {}
  // A byte of the proposal, the same for equal ones (all NaNs alike, and
  // both zeros).
  std::uint8_t tag() const {
    auto bits = [](double v) -> std::uint64_t {
      if (std::isnan(v)) return 1;
      if (v == 0) return 0;
      return std::bit_cast<std::uint64_t>(v);
    };
    std::uint64_t h = (bits(width) * 0x9E3779B97F4A7C15ull) ^ (bits(height) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::uint8_t>((h ^ (h >> 29) ^ (h >> 47)) >> 3);
  }
  ProposedSize proposal() const {
    return {std::isnan(width) ? std::nullopt : std::optional<double>(width),
            std::isnan(height) ? std::nullopt : std::optional<double>(height)};
  }
  friend bool operator==(const KeptProposal& a, const KeptProposal& b) {
    return (a.width == b.width || (std::isnan(a.width) && std::isnan(b.width))) &&
           (a.height == b.height || (std::isnan(a.height) && std::isnan(b.height)));
  }
};

// A stack kind or none, as an element keeps it: one byte, where an
// optional StackKind takes eight, so that the flags of the element's first
// lines leave room for what evaluation reads.
class KeptStack {
 public:
  KeptStack() = default;
  KeptStack(StackKind kind) : value_(static_cast<std::uint8_t>(kind)) {}  // NOLINT: implicit on purpose
  friend bool operator==(KeptStack a, KeptStack b) { return a.value_ == b.value_; }
  friend bool operator==(KeptStack a, StackKind b) { return a == KeptStack(b); }

 private:
  std::uint8_t value_ = 0xff;
};

// An alignment as an element keeps it: two bytes, where an Alignment takes
// eight, so that it fits among the flags of the element's first lines.
class KeptAlignment {
 public:
  KeptAlignment() = default;
  explicit KeptAlignment(Alignment a)
      : horizontal_(static_cast<std::uint8_t>(a.horizontal)), vertical_(static_cast<std::uint8_t>(a.vertical)) {}
  Alignment alignment() const {
    return {static_cast<HorizontalAlignment>(horizontal_), static_cast<VerticalAlignment>(vertical_)};
  }

 private:
  std::uint8_t horizontal_ = static_cast<std::uint8_t>(HorizontalAlignment::center);
  std::uint8_t vertical_ = static_cast<std::uint8_t>(VerticalAlignment::center);
};

struct Element {
  static constexpr std::uint8_t kNoModifier = NodeImpl::kNoModifier;
  template <typename M>
  static constexpr std::uint8_t modifierIndex() {
    return modifierIndexOf<M>();
  }

  Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  // Elements lie side by side in the order they are made (see
  // ElementStorage).
  static void* operator new(std::size_t size) { return ElementStorage::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { ElementStorage::release(p, size); }
  ~Element() {
    if (sizedLeaves) {
      // Out of its host's list: the last one takes its place.
      Element* last = sizedLeaves->back();
      (*sizedLeaves)[sizedLeafIndex] = last;
      last->sizedLeafIndex = sizedLeafIndex;
      sizedLeaves->pop_back();
    }
  }
  // Set through setNode(), which keeps `kind` and `mod` with it.
  std::shared_ptr<const NodeImpl> node;
  std::vector<std::unique_ptr<Element>> children;
  // children.front(), kept as the children are set: a modifier reaches its
  // content without reading the list's own memory.
  Element* firstChild = nullptr;
  // The child of a list of one (a modifier's content), or null: reached
  // without the list's own memory, a block of its own that each element
  // read through it would take one more line of, in every evaluation.
  Element* onlyChild() const { return children.size() == 1 ? firstChild : nullptr; }
  std::unique_ptr<Element> secondary;  // background, overlay, mask or inset content
  std::shared_ptr<View> view;
  // Of `node`, what every measurement and placement reads, here so that a
  // pass does not reach the node for it: its kind, a modifier's value and
  // which modifier it is.
  const Modifier* mod = nullptr;
  NodeKind kind = NodeKind::empty;
  std::uint8_t modIndex = kNoModifier;

  void setNode(std::shared_ptr<const NodeImpl> n) {
    node = std::move(n);
    kind = node ? node->kind : NodeKind::empty;
    mod = node ? node->mod() : nullptr;
    modIndex = node ? node->modIndex : kNoModifier;
    sizesItself = kind == NodeKind::hosted && static_cast<bool>(node->details().sizeThatFits);
    if (kind == NodeKind::stack) {
      stackKind = node->stack;
      keptAlignment = KeptAlignment(node->alignment);
      lengths.spacing = node->spacing().value_or(metrics::kStackSpacing);
    } else if (const auto* padding = modifierAs<modifiers::Padding>()) {
      lengths.insets = padding->insets;
    } else if (const auto* background = modifierAs<modifiers::Background>()) {
      keptAlignment = KeptAlignment(background->alignment);
    } else if (const auto* overlay = modifierAs<modifiers::Overlay>()) {
      keptAlignment = KeptAlignment(overlay->alignment);
    }
  }
  // As NodeImpl::modifierAs, without reading the modifier unless it is M.
  template <typename M>
  const M* modifierAs() const {
    return modIndex == modifierIndex<M>() ? mod->getIf<M>() : nullptr;
  }

  // Layout. What a layout pass reads and writes of every element comes
  // first and together, in a few cache lines: a pass over a large tree
  // visits every element, and each line it touches is one more miss once
  // the tree outgrows the caches.
  //
  // The subtree's placement depends on more than the frame it is given and
  // its own measurements: where it lies in the host (safe-area edges,
  // scroll views), content made where it is placed (geometry readers,
  // custom layouts) or views the host does not drive (hosted views, text
  // fields). Such a subtree is placed again on every pass.
  bool placedByMore = false;
  // What an enclosing stack reads of the element on every measurement,
  // worked out when it is evaluated: whether it is a spacer (also under
  // modifiers or as the single element of a component) and the layout
  // priority of its modifiers (`layoutPriority`, below).
  bool spacerLike = false;
  // A hosted view whose node answers for its size (set by setNode): what
  // each pass asks of every such leaf, without reading the node.
  bool sizesItself = false;
  // Of a stack's node, its kind and alignment; of a background's or an
  // overlay's, the alignment of its content (set by setNode, with
  // `lengths` below): measuring and placing read them here, in lines they
  // read anyway, and never reach the node for them.
  StackKind stackKind = StackKind::vertical;
  KeptAlignment keptAlignment;
  // The frame the subtree was last placed at (`placedAt`, below); `placed`
  // holds while nothing in the subtree was evaluated anew or measured
  // again since. Placing it at the same frame again, with none of its
  // views moved meanwhile, changes nothing, so it is skipped.
  bool placed = false;
  // Measurements are kept from pass to pass until the element is
  // evaluated anew (or, per the flags above, what they depend on changed).
  int cachePass = -1;
  int failedPass = -1;  // the last pass that found a view below sizing itself otherwise
  // The last pass whose stack measurement `stackSizes` holds (see below).
  int stackPass = -1;
  KeptStack cacheStack;  // the enclosing stack the entries were measured in
  KeptStack enclosingStack;
  std::uint8_t cacheCount = 0;
  std::uint8_t cacheNext = 0;  // the entry a full cache replaces next
  // A byte of each entry's proposal (see tagOf): a lookup reads the entries
  // whose tag matches only, and a proposal not asked before none of them.
  std::array<std::uint8_t, 6> cacheTags{};

  // Evaluation, in the line that holds the flags above: what an evaluation
  // reads and writes of every element it reaches, whether it keeps it or
  // not, lies in these first lines and the one of `key` below.
  //
  // A component whose state changed, to be evaluated again.
  bool dirty = false;
  // Evaluation of an unchanged subtree (the same node and environment):
  // a component below is dirty, so the next evaluation must reach it.
  bool dirtyBelow = false;
  // The subtree holds what every evaluation visits even when unchanged:
  // views updated on each evaluation (hosted views with an update, toggles
  // and text fields read their bindings) and preferences.
  bool liveBelow = false;
  // The subtree may set or read preferences: it holds a preference modifier
  // or a geometry reader (whose content is evaluated where it is placed).
  bool preferencesBelow = false;
  // The view may have a z position other than 0: one was given to it (see
  // modifiers::ZIndex), or it is a hosted view, made elsewhere. A wrapper
  // takes its content's z position only when one of the two may have one.
  bool zPositioned = false;
  double layoutPriority = 0;

  // Here, beside the flags placing reads, rather than with the stack's
  // fields below: placing an element that is no stack reads no further
  // line of it.
  Rect placedAt;
  // Beside it, in the line placing writes: a stack's spacing (its node's,
  // or the default), a padding's insets.
  union KeptLengths {
    constexpr KeptLengths() : spacing(metrics::kStackSpacing) {}
    double spacing;
    EdgeInsets insets;
  } lengths;
  std::array<std::pair<KeptProposal, Size>, 6> cache;
  // Children's sizes from the last stack measurement of this pass, and the
  // size that measurement answered: placement at that size reuses them.
  Size stackResult;
  KeptProposal stackProposal;  // what that measurement was asked for
  KeptProposal lastAsked;      // the last proposal a pass of the host's own asked a stack for
  std::vector<Size> stackSizes;
  Element* parent = nullptr;
  // A component's body as its last evaluation made it.
  std::shared_ptr<const NodeImpl> bodyResult;

  // Here, so that what follows starts a line.
  std::string path;

  // The rest of what every evaluation reads, in one line of its own (the
  // one after the fields above): the element's key among its siblings and
  // its environments.
  std::string key;
  EnvironmentRef env;  // what this element's content sees
  EnvironmentRef given;  // what its parent handed it at the last evaluation

  // Components.
  std::vector<std::shared_ptr<StateSlot>> slots;
  std::vector<std::pair<std::shared_ptr<StateSlot>, int>> slotSubscriptions;
  std::vector<std::pair<std::shared_ptr<ObservableObject>, int>> observed;

  Rect hostedBounds;  // hosted views: the bounds their last measuring left
  // Views that size themselves (hosted views, text fields, custom layouts)
  // are listed with their host, which asks them again at each pass.
  std::vector<Element*>* sizedLeaves = nullptr;
  std::size_t sizedLeafIndex = 0;  // where in that list
  std::any layoutCache;

  // Events.
  bool appeared = false;
  std::optional<std::any> changeValue;
  std::optional<std::any> animationValue;  // the value an implicit animation watches
  std::function<void()> unsubscribe;
  std::function<void()> taskCancel;
  std::function<void()> disappear;
  std::shared_ptr<ViewController> presented;
  std::optional<std::size_t> alertIndex;
  std::optional<std::any> lastPreference;
  std::shared_ptr<GestureRecognizer> gesture;
};

}  // namespace zorb::ui
