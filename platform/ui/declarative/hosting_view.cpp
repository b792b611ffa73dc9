#include "platform/ui/declarative/hosting_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/ui/declarative/host_passes.h"
#include "platform/ui/declarative/metrics.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
// The controller a sheet, cover or popover of a declarative tree presents.
class PresentedHostingController : public HostingController {
 public:
  using HostingController::HostingController;
  std::function<void()> didDisappear;
  void viewDidDisappear(bool animated) override {
    HostingController::viewDidDisappear(animated);
    // Dismissed: what it showed disappears with it.
    if (isBeingDismissed() && isViewLoaded()) hostingView().contentDisappeared();
    if (didDisappear) didDisappear();
  }
};

void collectDisappearing(Element& e, std::vector<std::function<void()>>& out) {
  for (auto& c : e.children) collectDisappearing(*c, out);
  if (e.secondary) collectDisappearing(*e.secondary, out);
  if (e.disappear) out.push_back(std::exchange(e.disappear, nullptr));
}

void collectHosts(View& v, std::vector<std::weak_ptr<View>>& out) {
  for (const auto& sub : v.subviews()) {
    if (dynamic_cast<HostingView*>(sub.get())) {
      out.push_back(sub);
    } else {
      collectHosts(*sub, out);
    }
  }
}

// A sheet of fixed heights: its detents at the bottom edge of a compact
// width; in a regular width a card of the form width as high as the
// smallest of them, where the sheet rests. A change of heights places
// the sheet again, at the smallest.
double restingOf(const std::vector<double>& heights) {
  return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
}

// Whether `vc` rests at other heights than `heights`.
bool fixedHeightsChanged(const ViewController& vc, const std::vector<double>& heights) {
  const auto& detents = const_cast<ViewController&>(vc).sheetPresentationController().detents;
  if (detents.size() != heights.size() || vc.preferredContentSize.height != restingOf(heights)) return true;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (detents[i].identifier != std::to_string(heights[i])) return true;
  }
  return false;
}

void applyFixedHeights(ViewController& vc, const std::vector<double>& heights, bool presenterInteractive) {
  if (!fixedHeightsChanged(vc, heights)) return;
  auto& sheet = vc.sheetPresentationController();
  const double resting = restingOf(heights);
  sheet.detents.clear();
  for (double h : heights) sheet.detents.push_back(SheetDetent::custom(std::to_string(h), [h](double) { return h; }));
  // Undimmed up to the tallest of the heights, so at all of them.
  if (presenterInteractive && !heights.empty()) {
    sheet.largestUndimmedDetentIdentifier = std::to_string(*std::max_element(heights.begin(), heights.end()));
  }
  vc.preferredContentSize.height = resting;
  if (vc.presentingViewController()) vc.selectDetent("");
}

// The animator's parameters for a declarative animation.
AnimationParameters parametersFor(const Animation& a) {
  AnimationParameters params;
  params.delay = a.delay;
  params.duration = a.duration / (a.speed > 0 ? a.speed : 1);
  switch (a.curve) {
    case Animation::Curve::linear: params.timing = Timing::linear(); break;
    case Animation::Curve::easeIn: params.timing = Timing::easeIn(); break;
    case Animation::Curve::easeOut: params.timing = Timing::easeOut(); break;
    case Animation::Curve::easeInOut: params.timing = Timing::easeInOut(); break;
    case Animation::Curve::spring: params = AnimationParameters::spring(a.response, a.dampingFraction, a.delay); break;
  }
  return params;
}

// What `v` looks like at the far end of a transition's effects.
ViewAnimator::Appearance transitionEnd(const View& v, const std::vector<TransitionEffect>& effects, bool insertion,
                                       bool rightToLeft) {
  ViewAnimator::Appearance a{v.alpha(), v.transform()};
  const double w = v.bounds().width(), h = v.bounds().height();
  const double leading = rightToLeft ? w : -w;
  const UnitPoint pivot = v.layer().anchorPoint;
  for (const TransitionEffect& e : effects) {
    double dx = e.offset.width, dy = e.offset.height;
    switch (e.kind) {
      case TransitionKind::opacity: a.alpha = 0; break;
      case TransitionKind::scale: {
        // About the effect's anchor: transforms apply about the layer's.
        const double s = std::max(e.scale, 1e-3);
        const double ax = (e.anchor.x - pivot.x) * w, ay = (e.anchor.y - pivot.y) * h;
        a.transform = a.transform.concatenating(AffineTransform::translation(-ax, -ay))
                          .concatenating(AffineTransform::scale(s, s))
                          .concatenating(AffineTransform::translation(ax, ay));
        break;
      }
      case TransitionKind::slide: dx += insertion ? leading : -leading; break;
      case TransitionKind::moveLeading: dx += leading; break;
      case TransitionKind::moveTrailing: dx -= leading; break;
      case TransitionKind::moveTop: dy -= h; break;
      case TransitionKind::moveBottom: dy += h; break;
      case TransitionKind::identity:
      case TransitionKind::asymmetric: break;
    }
    if (dx != 0 || dy != 0) a.transform = a.transform.concatenating(AffineTransform::translation(dx, dy));
  }
  return a;
}

// Whether a presenter's binding asks for a change: a presentation to make
// or to end (or one ended from inside), an alert to show or to take away.
bool presenterActs(const Element& e, bool inWindow) {
  if (const auto* presentation = e.modifierAs<modifiers::Presentation>()) {
    const bool want = presentation->isPresented.get();
    if (e.presented && !e.presented->presentingViewController()) return true;
    if (want != static_cast<bool>(e.presented)) return true;
    if (want && e.presented && presentation->fixed && fixedHeightsChanged(*e.presented, presentation->fixed->heights)) {
      return true;
    }
  }
  if (const auto* alert = e.modifierAs<modifiers::Alert>()) {
    const bool want = alert->isPresented.get();
    if ((inWindow && want && !e.alertIndex) || (!want && e.alertIndex)) return true;
  }
  return false;
}

// Whether evaluation visits `a` before `b`: the content of an element
// before it, children in their order, then its secondary content.
bool visitedBefore(const Element* a, const Element* b) {
  std::vector<const Element*> pa, pb;
  for (const Element* p = a; p; p = p->parent) pa.push_back(p);
  for (const Element* p = b; p; p = p->parent) pb.push_back(p);
  auto ia = pa.rbegin(), ib = pb.rbegin();
  while (ia != pa.rend() && ib != pb.rend() && *ia == *ib) ++ia, ++ib;
  if (ia == pa.rend()) return false;  // `a` holds `b`, or is it
  if (ib == pb.rend()) return true;   // `b` holds `a`
  const Element& parent = *(*ia)->parent;
  auto rank = [&](const Element* c) {
    for (std::size_t i = 0; i < parent.children.size(); ++i) {
      if (parent.children[i].get() == c) return i;
    }
    return parent.children.size();  // the secondary content
  };
  return rank(*ia) < rank(*ib);
}

std::unique_ptr<Element> newElement(Element* parent, const std::string& key) {
  auto e = std::make_unique<Element>();
  e->parent = parent;
  e->key = key;
  e->path = parent ? parent->path + "/" + key : key;
  return e;
}
}  // namespace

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
  auto it = element_.env->values.find(key);
  return it == element_.env->values.end() ? nullptr : &it->second;
}

const TraitCollection& BuildContext::traits() const { return host_.currentTraits(); }

Window* BuildContext::window() const { return host_.window(); }

View* BuildContext::view() const { return element_.view.get(); }

// --- HostingView ---------------------------------------------------------------

HostingView::HostingView(Node root)
    : root_(std::move(root)), passes_(std::make_unique<HostPasses>(*this)) {}

HostPasses& HostingView::passes() { return *passes_; }

void HostingView::contentDisappeared() {
  std::vector<std::function<void()>> actions;
  if (rootElement_) collectDisappearing(*rootElement_, actions);
  std::vector<std::weak_ptr<View>> inner;
  collectHosts(*this, inner);
  for (auto& action : actions) action();
  for (const auto& weak : inner) {
    if (auto host = weak.lock()) static_cast<HostingView&>(*host).contentDisappeared();
  }
}

HostingView::~HostingView() {
  *alive_ = false;
  if (rootElement_) {
    passes().destroy(*rootElement_);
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
  // The next evaluation goes down to it through every unchanged ancestor.
  for (Element* p = e.parent; p && !p->dirtyBelow; p = p->parent) p->dirtyBelow = true;
  dirty_ = true;
  if (auto a = currentTransactionAnimation()) passes().animation = a;
  scheduleUpdate();
}

void HostingView::scheduleUpdate() {
  setNeedsLayout();
  if (sizedByEnclosingHost) {
    for (View* v = superview(); v; v = v->superview()) {
      if (auto* enclosing = dynamic_cast<HostingView*>(v)) {
        enclosing->setNeedsLayout();
        break;
      }
    }
  }
  Window* w = window();
  if (!w) {
    // Hidden under a full-screen presentation of its own: its changes (the
    // binding that closes the cover among them) still need passes.
    for (Element* e : passes().presenters) {
      if (e->presented && e->presented->window()) {
        w = e->presented->window();
        break;
      }
    }
  }
  if (!w || scheduled_) return;
  scheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  w->timeline().post(0, [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    scheduled_ = false;
    update();
  });
}

ViewAnimator* HostingView::animator() {
  Window* w = window();
  if (!w) return nullptr;
  if (!animator_) animator_ = ViewAnimator::make(w->timeline(), *this, animationMode);
  animator_->setMode(animationMode);
  return animator_.get();
}

bool HostingView::hasLeavingViews() const {
  return std::any_of(leaving_.begin(), leaving_.end(), [](const std::weak_ptr<View>& w) {
    auto v = w.lock();
    return v && v->window();
  });
}

void HostingView::update() {
  setNeedsLayout();
  layoutIfNeeded();
}

void HostingView::didMoveToWindow() {
  if (dirty_) scheduleUpdate();
  observeKeyboard();
}

void HostingView::willMoveToWindow(Window*) { keyboardToken_ = ObserverToken(); }

void HostingView::setAvoidsKeyboard(bool avoids) {
  if (avoids == avoidsKeyboard_) return;
  avoidsKeyboard_ = avoids;
  observeKeyboard();
  setNeedsLayout();
}

void HostingView::observeKeyboard() {
  keyboardToken_ = ObserverToken();
  Window* w = window();
  if (!w || !avoidsKeyboard_) return;
  std::weak_ptr<bool> alive = alive_;
  keyboardToken_ = w->observeKeyboard([this, alive](const KeyboardNotification& n) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (n.event == KeyboardEvent::willShow || n.event == KeyboardEvent::willHide ||
        n.event == KeyboardEvent::willChangeFrame) {
      setNeedsLayout();
    }
  });
}

void HostingView::evaluate() {
  HostPasses& passes = this->passes();
  // Other traits, or other values of the window's environment: every body
  // runs again, as any of them may read them.
  // Other traits, other values of the window's environment or another
  // measurer of text (the host was measured out of its window, with the
  // reference metric): every body runs again and measures anew.
  passes.traitsChanged = rootElement_ && (traits_ != traitCollection() || passes.rootEnvironmentStale(window()) ||
                                          measuredWith_ != &measurerFor(this));
  traits_ = traitCollection();
  measuredWith_ = &measurerFor(this);
  // A root of another kind (or another modifier) needs its own element: start afresh.
  if (rootElement_ && rootElement_->node && !HostPasses::sameKind(*rootElement_->node, root_.impl())) {
    passes.destroy(*rootElement_);
    rootElement_.reset();
  }
  if (!rootElement_) rootElement_ = newElement(nullptr, "root");
  EnvironmentRef env = passes.rootEnvironment(traits_, window());
  passes.usesPreferences = false;
  // Cleared first: state set while the tree is evaluated (a subscription
  // that hands over its current value at once) evaluates again next turn.
  dirty_ = false;
  passes.reconcile(*rootElement_, root_.shared(), env);
  passes.traitsChanged = false;
  if (rootElement_->view->superview() != this) addSubview(rootElement_->view);
}

void HostingView::setContainerInsets(std::optional<SafeAreaRegionInsets> insets) {
  if (insets == containerInsets_) return;
  containerInsets_ = insets;
  setNeedsLayout();
}

void HostingView::setInheritedEnvironment(std::shared_ptr<const Environment> env) {
  if (env == inherited_) return;
  inherited_ = std::move(env);
  // Measuring evaluates again too, as the content may size itself by it.
  dirty_ = true;
  setNeedsLayout();
  invalidateIntrinsicContentSize();
}

EdgeInsets SafeAreaRegionInsets::of(SafeAreaRegions regions) const {
  const bool withContainer = regions & SafeAreaRegion::container;
  const bool withKeyboard = regions & SafeAreaRegion::keyboard;
  if (!withKeyboard) return withContainer ? container : EdgeInsets{};
  if (!withContainer) return keyboard;
  // Insets handed to a nested host may be negative (past its edge) where
  // it was placed off its container's side: the larger holds there too.
  return {std::max(container.top, keyboard.top), std::max(container.left, keyboard.left),
          std::max(container.bottom, keyboard.bottom), std::max(container.right, keyboard.right)};
}

SafeAreaRegionInsets HostingView::currentRegions() const {
  if (containerInsets_) return *containerInsets_;
  SafeAreaRegionInsets regions{.container = safeAreaInsets()};
  Window* w = window();
  if (!w || !respectsSafeArea || !avoidsKeyboard_ || !w->isKeyboardVisible()) return regions;
  // The part of this host the keyboard covers, from its top down.
  const Rect keyboard = convertFrom(w->keyboardFrame(), nullptr);
  const Rect& b = bounds();
  if (keyboard.maxX() <= b.minX() || keyboard.minX() >= b.maxX() || keyboard.maxY() <= b.minY()) return regions;
  regions.keyboard.bottom = std::clamp(b.maxY() - keyboard.minY(), 0.0, b.height());
  return regions;
}

void HostingView::layoutSubviews() {
  View::layoutSubviews();
  ZORB_ASSERT_UI_THREAD();
  const bool needsEvaluation = dirty_ || !rootElement_ || traits_ != traitCollection() ||
                               passes().rootEnvironmentStale(window()) || measuredWith_ != &measurerFor(this);
  HostPasses& passes = this->passes();
  // Evaluation sets the views' own properties (opacity among them) and
  // placement their frames; under a transaction both animate.
  auto layOut = [&] {
    if (needsEvaluation) evaluate();
    passes.beginPass();
    const SafeAreaRegionInsets regions = currentRegions();
    // Views grown past the safe area depend on where its regions end:
    // with other regions every view is placed again.
    passes.regionsChanged = regions != regions_;
    regions_ = regions;
    const Rect area = meetsUnsafeEdges() ? bounds().inset(regions.of(SafeAreaRegion::all)) : bounds();
    Size s = passes.measure(*rootElement_, {area.width(), area.height()});
    // The root is centred in the area it was offered, as a window centres it.
    passes.place(*rootElement_, {area.midX() - s.width / 2, area.midY() - s.height / 2, s.width, s.height});
  };
  std::optional<Animation> transaction = passes.animation;
  passes.implicitAnimation.reset();
  // What came and went since the last pass stays listed: a host measured
  // by its parent (a forced appearance's host, a hosted view) evaluates in
  // that measuring, before its own pass, and the views leaving then must
  // still leave here.
  if (window() && rootElement_) {
    // Changes made inside withAnimation, or in an update that changed the
    // value of an implicit animation (known once the tree is evaluated),
    // move through the animator; views inserted and removed with a
    // transition play it in and out. Other changes stand as made.
    auto chosen = [&]() { return transaction ? transaction : passes.implicitAnimation; };
    const bool rtl = traitCollection().layoutDirection == LayoutDirection::rightToLeft;
    auto changes = [&] {
      layOut();
      if (!chosen()) return;
      for (const auto& d : passes.departing) {
        View& v = d.effectView ? *d.effectView : *d.view;
        ViewAnimator::Appearance end = transitionEnd(v, d.transition.removal, false, rtl);
        v.setAlpha(end.alpha);
        v.setTransform(end.transform);
      }
    };
    auto parameters = [&]() -> std::optional<AnimationParameters> {
      if (auto a = chosen()) return parametersFor(*a);
      return std::nullopt;
    };
    std::map<const View*, const std::vector<TransitionEffect>*> inserting;
    auto insertedFrom = [&](View& v) -> std::optional<ViewAnimator::Appearance> {
      if (inserting.empty()) {
        for (const auto& i : passes.inserted) inserting[i.view.get()] = &i.transition.insertion;
      }
      auto it = inserting.find(&v);
      if (it == inserting.end()) return std::nullopt;
      return transitionEnd(v, *it->second, true, rtl);
    };
    // The departing views are known only once the changes ran: the
    // completion reads them through this holder.
    auto holder = std::make_shared<std::vector<std::shared_ptr<View>>>();
    auto ran = animator()->animateAfter(changes, parameters, insertedFrom, [holder](bool) {
      for (const auto& v : *holder) v->removeFromSuperview();
    });
    if (ran && !passes.departing.empty()) {
      std::erase_if(leaving_, [](const std::weak_ptr<View>& w) {
        auto v = w.lock();
        return !v || !v->window();
      });
    }
    for (const auto& d : passes.departing) {
      if (ran) {
        // A view playing its way out is no longer part of the screen: the
        // touches go to what shows under it (a button it leaves room for).
        d.view->setUserInteractionEnabled(false);
        holder->push_back(d.view);
        leaving_.push_back(d.view);
      } else {
        d.view->removeFromSuperview();
      }
    }
  } else {
    layOut();
    for (const auto& d : passes.departing) d.view->removeFromSuperview();
  }
  passes.inserted.clear();
  passes.departing.clear();
  if (passes.usesPreferences) {
    std::map<std::string, std::pair<std::any, std::function<void(std::any&, const std::any&)>>> prefs;
    passes.collectPreferences(*rootElement_, prefs);
  }
  passes.animation.reset();
  // Sheets, alerts and popovers follow their bindings once frames are known,
  // those with something to do in the order evaluation visits them.
  // Every presenter's binding is read on every pass: in a long list, each
  // presenter's element, modifier and bound value lie far apart in memory,
  // and are fetched a few presenters ahead, one step further each.
  std::vector<Element*> acting;
  const std::vector<Element*>& presenters = passes.presenters;
  const bool inWindow = window() != nullptr;
  for (std::size_t i = 0; i < presenters.size(); ++i) {
    if (i + 9 < presenters.size()) __builtin_prefetch(presenters[i + 9]);
    if (i + 6 < presenters.size()) __builtin_prefetch(presenters[i + 6]->mod);
    if (i + 3 < presenters.size()) {
      const Element& ahead = *presenters[i + 3];
      if (const auto* p = ahead.modifierAs<modifiers::Presentation>()) p->isPresented.prefetch();
      if (const auto* a = ahead.modifierAs<modifiers::Alert>()) a->isPresented.prefetch();
    }
    if (presenterActs(*presenters[i], inWindow)) acting.push_back(presenters[i]);
  }
  if (acting.size() > 1) std::sort(acting.begin(), acting.end(), visitedBefore);
  for (Element* e : acting) {
    if (const auto* presentation = e->node->modifierAs<modifiers::Presentation>()) {
      bool want = presentation->isPresented.get();
      if (e->presented && !e->presented->presentingViewController()) {
        // Dismissed from inside (a picker closing itself): the binding follows.
        e->presented.reset();
        if (want) {
          want = false;
          presentation->isPresented.set(false);
        }
      }
      if (want && !e->presented) {
        afterPass_.push_back([this, e] {
          // The element's latest evaluation: a new node may have replaced it.
          const auto* latest = e->node->modifierAs<modifiers::Presentation>();
          if (!latest) return;
          ViewController* presenter = nullptr;
          for (View* v = this; v && !presenter; v = v->superview()) presenter = v->viewController();
          if (!presenter) {
            if (Window* w = window()) presenter = w->rootViewController();
          }
          if (!presenter || e->presented) return;
          auto vc = std::make_shared<PresentedHostingController>(latest->content());
          std::weak_ptr<bool> alive = alive_;
          // However it goes away, the next pass brings the binding in line.
          vc->didDisappear = [this, alive] {
            if (auto a = alive.lock(); a && *a) scheduleUpdate();
          };
          using Style = modifiers::Presentation::Style;
          if (latest->style == Style::fullScreenCover) vc->modalPresentationStyle = ModalPresentationStyle::fullScreen;
          if (latest->style == Style::popover) {
            vc->modalPresentationStyle = ModalPresentationStyle::popover;
            vc->popoverPresentationController().sourceView = e->view.get();
            vc->popoverPresentationController().sourceRect = e->view->bounds();
            vc->popoverPresentationController().preventAdaptation = latest->keepsPopoverOnPhones;
            // As large as its content asks, within the window.
            if (Window* w = window()) {
              const Size fit = vc->hostingView().sizeThatFits({w->bounds().width() - 16, w->bounds().height() - 16});
              if (fit.width > 0 && fit.height > 0) vc->preferredContentSize = fit;
            }
          }
          // A declarative sheet is of the form size in a regular-width
          // window, whatever its detents.
          vc->sheetPresentationController().prefersPageSizing = false;
          if (latest->sheetStyle.cornerRadius) {
            vc->sheetPresentationController().preferredCornerRadius = *latest->sheetStyle.cornerRadius;
          }
          if (latest->sheetStyle.clearBackground) vc->view()->setBackgroundColor(Color::clear());
          if (!latest->detents.empty()) {
            auto& sheet = vc->sheetPresentationController();
            sheet.detents.clear();
            for (double f : latest->detents) {
              sheet.detents.push_back(SheetDetent::custom(std::to_string(f), [f](double max) { return max * f; }));
            }
          }
          if (const auto& fixed = latest->fixed) {
            applyFixedHeights(*vc, fixed->heights, fixed->presenterInteractive);
            if (fixed->style != UserInterfaceStyle::unspecified) vc->setOverrideUserInterfaceStyle(fixed->style);
            vc->isModalInPresentation = !fixed->interactivelyDismissible;
          }
          auto binding = latest->isPresented;
          vc->sheetPresentationController().onDismiss = [binding] { binding.set(false); };
          e->presented = vc;
          presenter->present(vc, false);
        });
      } else if (!want && e->presented) {
        auto vc = std::move(e->presented);
        afterPass_.push_back([vc] { vc->dismiss(false); });
      } else if (want && e->presented && presentation->fixed) {
        // Heights worked out for the window's width class follow it while
        // the sheet is up (a phone's look turned into a tablet's).
        std::weak_ptr<ViewController> shown = e->presented;
        afterPass_.push_back([shown, heights = presentation->fixed->heights,
                              interactive = presentation->fixed->presenterInteractive] {
          if (auto vc = shown.lock(); vc && vc->presentingViewController()) applyFixedHeights(*vc, heights, interactive);
        });
      }
    }
    if (const auto* alert = e->node->modifierAs<modifiers::Alert>()) {
      Window* w = window();
      bool want = alert->isPresented.get();
      if (w && want && !e->alertIndex) {
        AlertRecord record;
        record.title = alert->title;
        record.message = alert->message;
        record.actionSheet = alert->actionSheet;
        for (const auto& field : alert->textFields) {
          record.textFieldPlaceholders.push_back(field.placeholder);
          record.textFieldTexts.push_back(field.text.get());
          record.textFieldSecure.push_back(field.secure);
          auto edit = field.text;
          record.textFieldChanged.push_back([edit](const std::string& t) { edit.set(t); });
        }
        auto binding = alert->isPresented;
        for (const auto& b : alert->buttons) {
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
  if (self->dirty_ || !rootElement_ || measuredWith_ != &measurerFor(this)) self->evaluate();
  self->passes().beginPass();
  std::optional<double> w = size.width > 0 ? std::optional<double>(size.width) : std::nullopt;
  std::optional<double> h = size.height > 0 ? std::optional<double>(size.height) : std::nullopt;
  // Asked from outside, a stack may answer a proposal its host's passes
  // never make (its ideal width, say) with the very size it is placed at;
  // its next placement still lays its children out for the proposal of the
  // host's own pass.
  HostPasses& passes = self->passes();
  const bool outside = std::exchange(passes.measuringFromOutside, true);
  const Size s = passes.measure(*rootElement_, {w, h});
  passes.measuringFromOutside = outside;
  return s;
}

Size HostingView::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void HostingController::loadView() {
  setView(std::make_shared<HostingView>(closable(root_)));
}

void HostingController::setRoot(Node root) {
  root_ = root;
  if (isViewLoaded()) hostingView().setRoot(closable(std::move(root)));
}

// The content closes the presentation it is shown in, as a close button in
// it does (a value set further in wins).
Node HostingController::closable(Node root) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  return root.environment(presentationDismiss(), std::function<void()>([weak] {
    if (auto self = weak.lock()) self->dismiss(true);
  }));
}

bool NodeView::pointInside(Point p) const {
  if (!contentShape) return View::pointInside(p);
  return bounds().contains(p) && contentShape->pathIn(bounds()).contains(p);
}

View* NodeView::hitTest(Point p) {
  // A modifier, stack or layout holds its content without a shape of its
  // own: content drawn past its bounds (an offset, a larger frame inside a
  // smaller one, an overlay anchored outside a zero-height row) is touched
  // where it is drawn, and a touch there that no content takes passes on.
  // Clipping views keep the usual rule.
  if (!clipsToBounds() && !contentShape && !bounds().contains(p)) {
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled()) return nullptr;
    const std::vector<View*> order = subviewsInDrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      View* child = *it;
      if (View* hit = child->hitTest(child->convertFrom(p, this))) return hit;
    }
    return nullptr;
  }
  View* hit = View::hitTest(p);
  if (hit != this) return hit;
  return hitsThroughContent || (emptyPassesTouches && gestureRecognizers().empty()) ? nullptr : hit;
}

bool ShapeView::pointInside(Point p) const {
  if (contentShape) return NodeView::pointInside(p);
  if (!isStrokeOnly()) return bounds().contains(p);
  // A shape that is only stroked is touched on its line, as it is drawn:
  // a border drawn over a text field leaves the field its touches.
  const double half = std::max(strokeStyle ? strokeStyle->lineWidth : lineWidth.get(), 1.0) / 2;
  return shape_.pathIn(bounds(), -half).contains(p) && !shape_.pathIn(bounds(), half).contains(p);
}

}  // namespace zorb::ui

