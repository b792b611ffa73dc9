#include "platform/ui/views/view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
constexpr double kTransitionDuration = 0.3;
// Gap between the top of the safe area and a full-height sheet.
constexpr double kSheetTopGap = 10;
// A sheet in a regular-width window: a card of the form size, or as wide as
// readable content (page sizing), at most this far from the safe edges.
constexpr Size kFormSheetSize{580, 620};
constexpr double kPageSheetWidth = 704;
constexpr double kCardMargin = 20;
// The dimming over the presenter behind a sheet.
constexpr double kDimmingAlpha = 0.4;
constexpr double kPopoverCornerRadius = 13;
// A presenter pushed back behind a full-height sheet: how far its sides
// come in, and the radius of its corners.
constexpr double kPushedBackInset = 16;
constexpr double kPushedBackCornerRadius = 10;
}  // namespace

SheetDetent SheetDetent::medium() {
  return {"medium", [](double maximum) { return std::round(maximum / 2); }};
}
SheetDetent SheetDetent::large() {
  return {"large", [](double maximum) { return maximum; }};
}
SheetDetent SheetDetent::custom(std::string identifier, std::function<double(double)> resolve) {
  return {std::move(identifier), std::move(resolve)};
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  *alive_ = false;
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  for (auto& c : children_) c->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

View* ViewController::view() { return viewShared().get(); }

std::shared_ptr<View> ViewController::viewShared() {
  ZORB_ASSERT_UI_THREAD();
  if (!view_) {
    loadView();
    if (!view_) view_ = std::make_shared<View>();
    view_->viewController_ = this;
    view_->setAdditionalSafeAreaInsets(additionalSafeArea_);
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() { view_ = std::make_shared<View>(); }

void ViewController::setAdditionalSafeAreaInsets(const EdgeInsets& e) {
  additionalSafeArea_ = e;
  if (view_) view_->setAdditionalSafeAreaInsets(e);
}

void ViewController::applyTraitOverrides(TraitCollection& t) const {
  if (overrideUserInterfaceStyle_ && *overrideUserInterfaceStyle_ != UserInterfaceStyle::unspecified) {
    t.userInterfaceStyle = *overrideUserInterfaceStyle_;
  }
  if (overrideContentSizeCategory) t.preferredContentSizeCategory = *overrideContentSizeCategory;
  if (isElevated()) t.userInterfaceLevel = UserInterfaceLevel::elevated;
}

bool ViewController::isElevated() const {
  if (!presenting_) return false;
  const ModalPresentationStyle style = effectivePresentationStyle();
  return style == ModalPresentationStyle::pageSheet || style == ModalPresentationStyle::popover;
}

void ViewController::setNeedsTraitUpdate() {
  if (view_) view_->propagateTraitsChange();
}

void ViewController::setOverrideUserInterfaceStyle(std::optional<UserInterfaceStyle> style) {
  if (style == overrideUserInterfaceStyle_) return;
  overrideUserInterfaceStyle_ = style;
  if (view_) view_->noteDrawingChange();
  setNeedsTraitUpdate();
}

void ViewController::beginAppearance(bool appearing, bool) {
  bool animated = animatedTransition_;
  if (appearing && (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing)) {
    appearance_ = Appearance::appearing;
    viewWillAppear(animated);
  } else if (!appearing && (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing)) {
    appearance_ = Appearance::disappearing;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearance() {
  auto finish = [this] {
    bool animated = animatedTransition_;
    if (appearance_ == Appearance::appearing) {
      appearance_ = Appearance::appeared;
      viewDidAppear(animated);
    } else if (appearance_ == Appearance::disappearing) {
      appearance_ = Appearance::disappeared;
      viewDidDisappear(animated);
    }
  };
  Window* w = window();
  if (animatedTransition_ && w) {
    std::weak_ptr<bool> alive = alive_;
    w->timeline().post(kTransitionDuration, [alive, finish] {
      if (auto a = alive.lock(); a && *a) finish();
    });
  } else {
    finish();
  }
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  if (child->parent_) child->removeFromParent();
  child->willMoveToParent(this);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
  if (!parent_) return;
  auto keep = shared_from_this();
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  parent_ = nullptr;
  didMoveToParent(nullptr);
}

ModalPresentationStyle ViewController::effectivePresentationStyle() const {
  switch (modalPresentationStyle) {
    case ModalPresentationStyle::automatic:
    case ModalPresentationStyle::formSheet:
      return ModalPresentationStyle::pageSheet;
    case ModalPresentationStyle::popover: {
      Window* w = presenting_ ? presenting_->window() : nullptr;
      bool phone = !w || w->windowTraits().userInterfaceIdiom == UserInterfaceIdiom::phone;
      return phone && !popover_.preventAdaptation ? ModalPresentationStyle::pageSheet
                                                  : ModalPresentationStyle::popover;
    }
    default:
      return modalPresentationStyle;
  }
}

bool ViewController::showsAsCard(const Window& w) const {
  return effectivePresentationStyle() == ModalPresentationStyle::pageSheet &&
         w.windowTraits().horizontalSizeClass == SizeClass::regular;
}

Rect ViewController::cardFrame(const Window& w) const {
  const Rect b = w.bounds();
  const EdgeInsets safe = w.windowSafeAreaInsets();
  const double roomWidth = std::max(0.0, b.width() - safe.left - safe.right - 2 * kCardMargin);
  const double roomHeight = std::max(0.0, b.height() - safe.top - safe.bottom - 2 * kCardMargin);
  Size size{kPageSheetWidth, roomHeight};
  if (modalPresentationStyle == ModalPresentationStyle::formSheet || !sheet_.prefersPageSizing) {
    size = kFormSheetSize;
    if (preferredContentSize.width > 0) size.width = preferredContentSize.width;
    if (preferredContentSize.height > 0) size.height = preferredContentSize.height;
  }
  size.width = std::min(size.width, roomWidth);
  size.height = std::min(size.height, roomHeight);
  const double x = safe.left + (b.width() - safe.left - safe.right - size.width) / 2;
  if (undimmedAtEveryDetent()) return {x, b.maxY() - safe.bottom - kCardMargin - size.height, size.width, size.height};
  return {x, safe.top + (b.height() - safe.top - safe.bottom - size.height) / 2, size.width, size.height};
}

bool ViewController::undimmedAtEveryDetent() const {
  if (!sheet_.largestUndimmedDetentIdentifier || sheet_.detents.empty()) return false;
  // The largest detent is the last one that resolves tallest; without a
  // window, at an unbounded height.
  const SheetDetent* largest = nullptr;
  double tallest = -1;
  for (const auto& d : sheet_.detents) {
    const double h = d.resolve ? d.resolve(1e9) : 1e9;
    if (h >= tallest) {
      tallest = h;
      largest = &d;
    }
  }
  return largest && largest->identifier == *sheet_.largestUndimmedDetentIdentifier;
}

void ViewController::applySheetCorners(const Window& w) {
  if (view_ && effectivePresentationStyle() == ModalPresentationStyle::popover) {
    // A popover is a small rounded card of the elevated background.
    view_->layer().cornerRadius = kPopoverCornerRadius;
    view_->layer().maskedCorners = Corner::all;
    view_->setClipsToBounds(true);
    if (!view_->backgroundColor()) view_->setBackgroundColor(Color::system(SystemColor::systemBackground));
    return;
  }
  if (!view_ || effectivePresentationStyle() != ModalPresentationStyle::pageSheet) return;
  view_->layer().cornerRadius = sheet_.preferredCornerRadius;
  view_->layer().maskedCorners = showsAsCard(w) ? Corner::all : Corner::minXMinY | Corner::maxXMinY;
}

namespace {

// How tall `detent` stands in a sheet that may reach `maximum`.
double detentHeight(const SheetDetent& detent, double maximum) {
  return std::min(maximum, detent.resolve ? detent.resolve(maximum) : maximum);
}

}  // namespace

double ViewController::sheetMaximumHeight(const Window& w) const {
  return std::max(0.0, w.bounds().height() - w.windowSafeAreaInsets().top - kSheetTopGap);
}

double ViewController::sheetRestingHeight(const Window& w) const {
  const double maximum = sheetMaximumHeight(w);
  double smallest = maximum;
  for (const auto& d : sheet_.detents) {
    const double h = detentHeight(d, maximum);
    if (d.identifier == sheet_.selectedDetentIdentifier) return h;
    smallest = std::min(smallest, h);
  }
  return smallest;
}

bool ViewController::dimsPresenter(const Window& w) const {
  if (effectivePresentationStyle() != ModalPresentationStyle::pageSheet) return false;
  if (showsAsCard(w)) return !undimmedAtEveryDetent();
  if (!sheet_.largestUndimmedDetentIdentifier) return true;
  const double maximum = sheetMaximumHeight(w);
  for (const auto& d : sheet_.detents) {
    if (d.identifier != *sheet_.largestUndimmedDetentIdentifier) continue;
    const double undimmed = detentHeight(d, maximum);
    return sheetRestingHeight(w) > undimmed + 0.5;
  }
  // A name none of the detents has leaves every detent dimmed.
  return true;
}

void ViewController::placeDimming(Window& w) {
  placePushBack(w);
  // A popover dims nothing, but a tap beside it dismisses it too.
  const bool popover = effectivePresentationStyle() == ModalPresentationStyle::popover;
  if (!presenting_ || !view_ || view_->superview() != &w || !(popover || dimsPresenter(w))) {
    if (dimming_) dimming_->removeFromSuperview();
    return;
  }
  if (!dimming_) {
    dimming_ = std::make_shared<View>();
    dimming_->setAccessibilityIdentifier("sheet.dimming");
    // A tap beside the sheet dismisses it, as a swipe down would.
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    tap->addAction([weak](GestureRecognizer&) {
      if (auto self = weak.lock()) self->interactiveDismiss();
    });
    dimming_->addGestureRecognizer(tap);
  }
  dimming_->setBackgroundColor(popover ? Color::clear() : Color::gray(0, kDimmingAlpha));
  dimming_->setFrame(w.bounds());
  if (dimming_->superview() != &w) w.insertSubviewBelow(dimming_, view_.get());
}

namespace {

// The frame `v` has in its superview before its transform.
Rect untransformedFrame(const View& v) {
  const Size size = v.bounds().size;
  const UnitPoint anchor = v.layer().anchorPoint;
  return {v.center().x - anchor.x * size.width, v.center().y - anchor.y * size.height, size.width, size.height};
}

// The view of the full-screen controller `presenter` lies in: the window's
// subview holding it, when that fills the window.
View* fullScreenViewOf(const ViewController& presenter, const Window& w) {
  if (!presenter.isViewLoaded()) return nullptr;
  View* v = const_cast<ViewController&>(presenter).view();
  while (v && v->superview() != &w) v = v->superview();
  if (!v || v->isHidden()) return nullptr;
  const Rect f = untransformedFrame(*v);
  const Rect b = w.bounds();
  const bool fills = std::abs(f.minX() - b.minX()) < 0.5 && std::abs(f.minY() - b.minY()) < 0.5 &&
                     std::abs(f.width() - b.width()) < 0.5 && std::abs(f.height() - b.height()) < 0.5;
  return fills ? v : nullptr;
}

}  // namespace

void ViewController::placePushBack(Window& w) {
  View* presenter = nullptr;
  if (presenting_ && view_ && view_->superview() == &w &&
      effectivePresentationStyle() == ModalPresentationStyle::pageSheet && !showsAsCard(w) && dimsPresenter(w) &&
      sheetRestingHeight(w) >= sheetMaximumHeight(w) - 0.5) {
    presenter = fullScreenViewOf(*presenting_, w);
  }
  if (pushedBack_ && pushedBack_->presenter.lock().get() != presenter) restorePushedBack();
  if (!presenter) return;
  if (!pushedBack_) {
    pushedBack_ = PushedBack{presenter->sharedSelf(), w.sharedSelf(), presenter->layer().drawingTransform,
                             presenter->layer().cornerRadius, presenter->layer().maskedCorners,
                             presenter->layer().drawingClipsToBounds, w.backgroundColor()};
  }
  // Scaled about its centre so that its top meets the top of the safe area,
  // a strip of it showing above the sheet. Only its picture moves: where its
  // views lie, for their layout and for geometry read in the window, stays.
  const Rect b = w.bounds();
  const double scale = b.width() > 2 * kPushedBackInset ? (b.width() - 2 * kPushedBackInset) / b.width() : 1;
  const double top = w.windowSafeAreaInsets().top;
  const double shift = top - b.height() / 2 * (1 - scale);
  presenter->layer().drawingTransform =
      AffineTransform::scale(scale, scale).concatenating(AffineTransform::translation(0, shift));
  presenter->layer().cornerRadius = kPushedBackCornerRadius;
  presenter->layer().maskedCorners = Corner::all;
  presenter->layer().drawingClipsToBounds = true;
  w.setBackgroundColor(Color::black());
}

void ViewController::restorePushedBack() {
  if (!pushedBack_) return;
  PushedBack saved = std::move(*pushedBack_);
  pushedBack_.reset();
  if (auto presenter = saved.presenter.lock()) {
    presenter->layer().drawingTransform = saved.transform;
    presenter->layer().cornerRadius = saved.cornerRadius;
    presenter->layer().maskedCorners = saved.maskedCorners;
    presenter->layer().drawingClipsToBounds = saved.clipsToBounds;
  }
  if (auto window = saved.window.lock()) window->setBackgroundColor(saved.windowBackground);
}

Rect ViewController::presentedFrame(const Window& w) const {
  Rect b = w.bounds();
  switch (effectivePresentationStyle()) {
    case ModalPresentationStyle::pageSheet: {
      if (showsAsCard(w)) return cardFrame(w);
      const double height = sheetRestingHeight(w);
      return {0, b.height() - height, b.width(), height};
    }
    case ModalPresentationStyle::popover: {
      Size s = preferredContentSize;
      if (s.width <= 0) s.width = 320;
      if (s.height <= 0) s.height = 480;
      Rect source = popover_.sourceRect;
      if (popover_.sourceView) source = popover_.sourceView->convert(source, nullptr);
      // Under its source where it fits, else over it, else as low as the
      // window lets it, inside the safe area.
      const EdgeInsets safe = w.windowSafeAreaInsets();
      const double top = safe.top + 8;
      const double bottom = b.height() - safe.bottom - 8;
      s.height = std::min(s.height, std::max(0.0, bottom - top));
      double x = std::clamp(source.midX() - s.width / 2, 8.0, std::max(8.0, b.width() - s.width - 8));
      double y = source.maxY() + 8;
      if (y + s.height > bottom) y = source.minY() - 8 - s.height >= top ? source.minY() - 8 - s.height : bottom - s.height;
      return {x, y, s.width, s.height};
    }
    case ModalPresentationStyle::overCurrentContext: {
      for (const ViewController* c = presenting_; c; c = c->parent_) {
        if (c->definesPresentationContext && c->view_ && c->view_->window() == &w) {
          return c->view_->convert(c->view_->bounds(), nullptr);
        }
      }
      return b;
    }
    default:
      return b;
  }
}

namespace {

// The view a screen presented over a context in `w` goes right above, so
// that what lies above the context (a bar over a page) stays above the
// screen too, and a screen it presents in turn goes right above it; null:
// the window's top, as for every other style.
View* presentationAnchor(const ViewController& presented, const Window& w) {
  const ViewController* presenter = presented.presentingViewController();
  if (presented.effectivePresentationStyle() != ModalPresentationStyle::overCurrentContext || !presenter) return nullptr;
  auto inside = [&w](const ViewController& c) {
    return c.isViewLoaded() && const_cast<ViewController&>(c).view()->window() == &w &&
           const_cast<ViewController&>(c).view()->superview() != &w;
  };
  if (presenter->presentingViewController() &&
      presenter->effectivePresentationStyle() == ModalPresentationStyle::overCurrentContext && inside(*presenter)) {
    return const_cast<ViewController*>(presenter)->view();
  }
  for (const ViewController* c = presenter; c; c = c->parent()) {
    if (c->definesPresentationContext && c->isViewLoaded() && const_cast<ViewController*>(c)->view()->window() == &w) {
      return inside(*c) ? const_cast<ViewController*>(c)->view() : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void ViewController::placePresented() {
  // The window this view lies in; a presenter under a full-screen cover is
  // out of it.
  Window* w = view_ ? view_->window() : nullptr;
  if (!w && presenting_) w = presenting_->window();
  if (!w || !view_) return;
  const Rect frame = presentedFrame(*w);
  View* parent = view_->superview();
  view_->setFrame(parent && parent != w ? parent->convertFrom(frame, nullptr) : frame);
  // The look changes between compact and regular width.
  applySheetCorners(*w);
  placeDimming(*w);
}

void ViewController::selectDetent(const std::string& identifier) {
  sheet_.selectedDetentIdentifier = identifier;
  if (presenting_) placePresented();
}

void ViewController::present(std::shared_ptr<ViewController> vc, bool animated,
                             std::function<void()> completion) {
  ZORB_ASSERT_UI_THREAD();
  ViewController* target = this;
  while (target->presented_) target = target->presented_.get();
  Window* w = target->window();
  if (!w || !vc || vc->presenting_) return;
  if (vc->recordPresentation(*w)) {
    if (completion) completion();
    return;
  }
  if (vc->preferredTransition.kind == PreferredTransition::Kind::zoom && vc->preferredTransition.sourceViewProvider) {
    vc->zoomSource_ = vc->preferredTransition.sourceViewProvider();
  }
  target->presented_ = vc;
  vc->presenting_ = target;
  vc->beingPresented_ = true;
  // The field that holds the keyboard gives it up: keys typed over the
  // presentation would reach a field no one sees.
  if (View* responder = w->firstResponder()) responder->resignFirstResponder();
  vc->animatedTransition_ = animated;
  auto view = vc->viewShared();
  View* anchor = presentationAnchor(*vc, *w);
  const Rect frame = vc->presentedFrame(*w);
  view->setFrame(anchor ? anchor->superview()->convertFrom(frame, nullptr) : frame);
  // A sheet clips its content to its rounded corners; it is of the
  // system's background (at the elevated level, lighter in the dark look)
  // unless its content paints a background of its own.
  if (vc->effectivePresentationStyle() == ModalPresentationStyle::pageSheet) {
    if (!view->backgroundColor()) view->setBackgroundColor(Color::system(SystemColor::systemBackground));
    view->setClipsToBounds(true);
  }
  vc->applySheetCorners(*w);
  if (anchor) {
    anchor->superview()->insertSubviewAbove(view, anchor);
  } else {
    w->addSubview(view);
  }
  vc->placeDimming(*w);
  if (vc->effectivePresentationStyle() == ModalPresentationStyle::fullScreen &&
      target->view_ && target->view_->superview() == w) {
    target->animatedTransition_ = animated;
    target->view_->removeFromSuperview();
    target->animatedTransition_ = false;
    // A card the cover hides takes its dimming along; dismissing the cover
    // places both again.
    target->placeDimming(*w);
  }
  auto done = [vc, completion] {
    vc->beingPresented_ = false;
    vc->animatedTransition_ = false;
    if (completion) completion();
  };
  if (w->system().presented) w->system().presented(vc);
  if (animated) {
    w->timeline().post(kTransitionDuration, done);
  } else {
    done();
  }
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  ZORB_ASSERT_UI_THREAD();
  if (!presented_) {
    // A child (a picker inside a sheet) dismisses the presentation it is in.
    if (presenting_) {
      presenting_->dismiss(animated, std::move(completion));
    } else if (parent_) {
      parent_->dismiss(animated, std::move(completion));
    }
    return;
  }
  auto vc = presented_;
  if (vc->presented_) vc->dismiss(false);
  Window* w = window();
  if (!w) w = vc->window();
  bool fullScreen = vc->effectivePresentationStyle() == ModalPresentationStyle::fullScreen;
  if (w && fullScreen && view_ && !view_->superview()) {
    w->insertSubviewBelow(view_, vc->view_.get());
    // The window may have changed size while the cover hid this view.
    if (presenting_) {
      placePresented();
    } else if (w->rootViewController() == this) {
      view_->setFrame(w->bounds());
    }
  }
  vc->animatedTransition_ = animated;
  vc->beingDismissed_ = true;
  if (vc->view_) vc->view_->removeFromSuperview();
  if (vc->dimming_) vc->dimming_->removeFromSuperview();
  vc->restorePushedBack();
  presented_.reset();
  vc->presenting_ = nullptr;
  auto done = [vc, completion] {
    vc->animatedTransition_ = false;
    vc->beingDismissed_ = false;
    if (completion) completion();
  };
  if (animated && w) {
    w->timeline().post(kTransitionDuration, done);
  } else {
    done();
  }
}

bool ViewController::interactiveDismiss() {
  if (!presenting_ || isModalInPresentation) return false;
  auto onDismiss = sheet_.onDismiss;
  presenting_->dismiss(false);
  if (onDismiss) onDismiss();
  return true;
}

void ViewController::beginInteractiveDismissal() {
  if (!presenting_ || coordinator_) return;
  coordinator_ = std::make_unique<TransitionCoordinator>();
  coordinator_->isInteractive = true;
  animatedTransition_ = true;
  beginAppearance(false, true);
  animatedTransition_ = false;
}

void ViewController::endInteractiveDismissal(bool cancelled) {
  if (!coordinator_) return;
  auto coordinator = std::move(coordinator_);
  for (auto& handler : coordinator->handlers) handler(cancelled);
  if (cancelled) {
    if (appearance_ == Appearance::disappearing) {
      appearance_ = Appearance::appearing;
      viewWillAppear(true);
      appearance_ = Appearance::appeared;
      viewDidAppear(true);
    }
    return;
  }
  if (presenting_) presenting_->dismiss(false);
}

}  // namespace zorb::ui
