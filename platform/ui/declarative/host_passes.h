// HostPasses: the three passes of a declarative host: evaluation (nodes to
// elements, running component bodies where needed, keeping each element's
// view in step), measuring (sizes for proposals, with the stack algorithm
// and the default metrics) and placing (frames, top-down). Internal to the
// declarative layer; the HostingView drives it.
//
// Lives on the main loop; owned by its HostingView.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/declarative/element.h"

namespace zorb::ui {

class ScrollView;
class Window;

class HostingView;

// Evaluation turns nodes into elements (running component bodies where
// needed), measuring answers sizes for proposals, placement sets frames
// top-down. All three live in this class, which the HostingView drives.

class HostPasses {
 public:
  // The pass a prefetch is for (see prefetchAhead): each reads its own
  // lines of the views and nodes below.
  enum class Ahead { evaluation, measuring, placing };
  explicit HostPasses(HostingView& host) : host_(host) {}

  void reconcile(Element& e, const std::shared_ptr<const NodeImpl>& node, const EnvironmentRef& env);
  // Whether the element made for `was` may take `next` in its place: a node
  // of the same kind and, for a modifier, the same modifier (for a gesture,
  // one its recognizer was made for). Anything else gets a new element, as
  // views, recognizers and events are set up for what an element was made for.
  static bool sameKind(const NodeImpl& was, const NodeImpl& next);
  void destroy(Element& e);
  // Destroys an element that left the tree; one with a removal transition
  // keeps its view (and everything in it) on screen in `departing`.
  void retire(Element& e);
  Size measure(Element& e, const ProposedSize& p);
  void place(Element& e, const Rect& frameInParent);
  void collectPreferences(Element& e, std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>>& out);
  std::optional<Animation> animation;
  // The animation of an implicit animation whose value changed in the last
  // evaluation (the first one found).
  std::optional<Animation> implicitAnimation;
  // Views with a transition that the last evaluation inserted, and views
  // of removed elements that stay on screen to play their transition out.
  struct TransitionChange {
    std::shared_ptr<View> view;  // what is inserted, or kept on screen while it leaves
    AnyTransition transition;
    std::shared_ptr<View> effectView;  // the transition's own view, which plays it
  };
  std::vector<TransitionChange> inserted;
  std::vector<TransitionChange> departing;
  // Numbers layout passes.
  int pass = 0;
  // Set while the host is measured from outside (its size asked for, as
  // auto layout or a parent host asks) rather than laid out: such a
  // measurement leaves what placement reads, the proposal each stack was
  // last asked for by a pass of the host's own, as it was.
  bool measuringFromOutside = false;
  // Set by the host when its safe area's regions differ from the last
  // pass's: every view is placed again, as those grown past the safe area
  // may reach elsewhere in the same frames.
  bool regionsChanged = false;
  // Starts a layout pass: asks each view that sizes itself whether its
  // measurements still stand, and where one does not, drops the kept
  // measurements of the elements above it (up to a geometry reader, whose
  // size depends on its proposal alone).
  void beginPass();
  // The environment at the root for `traits`, starting from the values of
  // `window` (outside a window, those of the last one it was in): the same
  // one while the text size and those values stay, so unchanged subtrees
  // are recognised. A host handed its surroundings' environment starts
  // from that instead.
  EnvironmentRef rootEnvironment(const TraitCollection& traits, const Window* window);
  // Whether the root environment was made before `window`'s values changed,
  // or in another window (never outside a window), or from another
  // environment of the surroundings than the host now has.
  bool rootEnvironmentStale(const Window* window) const;
  // Filled by the last evaluation: whether any node sets or reads
  // preferences. The elements that present sheets, popovers or alerts,
  // listed while they live.
  bool usesPreferences = false;
  std::vector<Element*> presenters;
  // The traits (or the window's environment values) differ from those of
  // the last evaluation: every component body runs again, as any of them
  // may read them.
  bool traitsChanged = false;

 private:
  // Visits an unchanged subtree where it holds views updated on every
  // evaluation or preferences.
  void refresh(Element& e);
  // Whether an element's measurements from earlier passes still hold.
  bool measurementsHold(Element& e);
  // Whether a view that sizes itself keeps its measurements this pass.
  bool leafHolds(Element& e);
  static void clearMeasurements(Element& e);
  // Fetches ahead for a stack's child `i` (see element_layout.cpp); below
  // the next child only where the pass `ahead` names goes below it, as the
  // next child's own flags tell (`nextNode` is the node evaluation gives
  // it, `env` the environment it hands down).
  void prefetchAhead(const Element& stack, std::size_t i, Ahead ahead, const NodeImpl* nextNode = nullptr,
                     const EnvironmentRef* env = nullptr) const;
  void reconcileChildren(Element& e, std::span<const std::shared_ptr<const NodeImpl>> nodes,
                         const EnvironmentRef& env);
  void reconcileOne(std::unique_ptr<Element>& slot, Element& parent, const std::string& key,
                    const std::shared_ptr<const NodeImpl>& node, const EnvironmentRef& env);
  void ensureView(Element& e);
  void configureView(Element& e);
  void syncSubviews(Element& e);
  void applyModifierEvents(Element& e, bool created, bool changed);
  void startTask(Element& e, const modifiers::Task& task);
  void attachContextMenu(Element& e, const modifiers::ContextMenu& menu);
  void attachGesture(Element& e, const Gesture& gesture);
  // The environment `m` hands down from `env`: `env` itself when `m` leaves
  // it as it is, else the one made lately from `env` by a modifier of the
  // same effect, else a copy changed by `m`.
  EnvironmentRef modified(const EnvironmentRef& env, const Modifier& m);

  Size measureUncached(Element& e, const ProposedSize& p);
  // A hosted view's size without a sizing function of its node: its
  // intrinsic size, else the proposal, else its own fitting size.
  Size defaultHostedSize(Element& e, const ProposedSize& p);
  Size measureStack(Element& e, const ProposedSize& p, std::vector<Size>* sizes);
  Size measureModifier(Element& e, const ProposedSize& p);
  void placeModifier(Element& e, Size size);
  // The children's sizes of a stack placed at `size`.
  std::vector<Size> placedSizes(Element& e, Size size);
  // Hands a scroll view with options its targets: the children, by explicit
  // id, of the first stack inside its content.
  void placeScrollTargets(Element& e, ScrollView& view);
  // `f` grown through the safe area's `regions` on those of `edges` where
  // it meets the safe area's end: as far as the regions it keeps allow.
  Rect growIntoUnsafeEdges(View& v, const Rect& f, EdgeSet edges, SafeAreaRegions regions = SafeAreaRegion::all);
  // Whether the element lies inside a scroll view's content.
  static bool insideScroll(const Element& e);
  // Gives a view placed past the safe area its overlap with the host's
  // unsafe edges as its safe-area insets, whatever its parents report.
  void shareUnsafeOverlap(View& v);
  void placeChild(Element& child, const Rect& r) { place(child, r); }
  Rect align(Size child, const Rect& in, Alignment a) const;

  HostingView& host_;
  bool keepViews_ = false;
  // The environments modifiers made lately, with what each was made from
  // and by, the oldest replaced first. The rows of a list mostly change
  // their parent's environment alike (each text in a row given the same
  // font): those share one environment rather than each holding a copy,
  // and an evaluation of the list reads a few environments, not one more
  // block of memory for each row.
  struct MadeEnvironment {
    EnvironmentRef from;
    Modifier modifier;
    EnvironmentRef made;
  };
  static constexpr std::size_t kMadeEnvironments = 8;
  std::vector<MadeEnvironment> madeEnvironments_;
  std::size_t nextMadeEnvironment_ = 0;
  std::vector<Element*> sizedLeaves_;  // in no order
  EnvironmentRef rootEnvironment_;
  // The window and revision of its values that the root environment holds;
  // the window only compared, never reached through.
  const Window* rootWindow_ = nullptr;
  std::uint64_t rootRevision_ = 0;
  // The surroundings' environment the root environment was made from, for
  // a host that inherits one.
  EnvironmentRef rootInherited_;
};

}  // namespace zorb::ui
