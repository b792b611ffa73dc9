/*
 * Nests the hosted view in a content view, a container and a scroll view, and keeps one height for
 * the container and one for the content view. A new size, minimum or flag from the model goes
 * through updateContentHeights, which stores both heights, and layoutContent turns them into
 * frames. Keyboard and toolbar changes first send the covered height to the model, because the
 * height calculation subtracts it from the visible area. A reset blocks that calculation while it
 * sends its own values.
 */
#include "app/ui/zorb_scroll_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/runtime/combine_latest.h"
#include "platform/ui/animation/animation_curve.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::appui {

using namespace std::chrono_literals;
using ui::Size;

// The model must not be null: the initialisers read its options, so model_ also has to stay
// declared before contentHeight_. A null hosted controller is accepted and leaves the content view
// empty.
ZorbScrollViewController::ZorbScrollViewController(
    std::shared_ptr<ZorbScrollViewModel> model, std::shared_ptr<ui::ViewController> hostingController,
    std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo)
    : model_(std::move(model)),
      hosting_(std::move(hostingController)),
      scrollView_(std::make_shared<ui::ScrollView>()),
      container_(std::make_shared<ui::View>()),
      content_(std::make_shared<ui::View>()),
      contentHeight_(model_->options.scrollContentHeightGranularity) {
  model_->attachScrollView(scrollView_);
  // The subscriptions die with the controller, so `this` never dangles.
  cancellables_.push_back(model_->resetSizes.sink([this](const auto&) { handleResetSizes(); }));
  // A change of any one input recomputes the heights with the latest of the other two. While
  // allowContentSizeChanges is false the content view can still grow, but the container keeps its
  // height.
  cancellables_.push_back(
      runtime::combineLatest(runtime::Publisher<Size>(model_->scrollContentSize),
                             runtime::Publisher<std::optional<double>>(model_->contentMinimumHeight),
                             runtime::Publisher<bool>(model_->allowContentSizeChanges))
          .sink([this](const std::tuple<Size, std::optional<double>, bool>& v) {
            updateContentHeights(std::get<1>(v), std::get<2>(v), std::get<0>(v).height);
          }));
  cancellables_.push_back(model_->forceUpdateConstraints.sink([this](const auto&) { updateWithCurrentValues(); }));
  cancellables_.push_back(model_->toolbarContentSize.sink([this](const Size& s) { handleToolbarSizeChange(s); }));
  if (keyboardInfo) {
    cancellables_.push_back(
        keyboardInfo->sink([this](const ui::KeyboardNotification& info) { handleKeyboardChange(info); }));
  }
}

ZorbScrollViewController::~ZorbScrollViewController() = default;

void ZorbScrollViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  setView(root);
  scrollView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  root->addSubview(scrollView_);
  scrollView_->addSubview(container_);
  container_->addSubview(content_);
  scrollView_->keyboardDismissMode = ui::KeyboardDismissMode::interactive;
  scrollView_->scrollsToTop = true;
  if (hosting_) {
    addChild(hosting_);
    auto hosted = hosting_->viewShared();
    hosted->setBackgroundColor(ui::Color::clear());
    hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    content_->addSubview(hosted);
  }
}

void ZorbScrollViewController::viewDidLayoutSubviews() { layoutContent(); }

void ZorbScrollViewController::layoutContent() {
  // A reset may come before the view is loaded; the heights are already stored, and the next
  // layout pass applies them.
  if (!isViewLoaded()) return;
  scrollView_->setFrame(view()->bounds());
  const double width = scrollView_->bounds().width();
  container_->setFrame({0, 0, width, containerHeight_});
  // The content view hangs from the container's top and may reach below it.
  content_->setFrame({0, 0, width, contentHeight_});
  if (hosting_ && hosting_->isViewLoaded()) hosting_->view()->setFrame(content_->bounds());
  scrollView_->setContentSize({width, containerHeight_});
}

void ZorbScrollViewController::updateContentHeights(std::optional<double> minimumHeight, bool updateContainer,
                                                    double contentHeight) {
  // Written as a negated comparison, so NaN is turned away along with zero and negative heights.
  if (!(contentHeight > 0) || resetting_) return;
  auto* root = view();
  const auto safe = root->safeAreaInsets();
  double visible = root->bounds().height() - safe.top - safe.bottom;
  if (auto covered = model_->keyboardPlusToolbarHeight.value()) visible -= *covered;
  double target = minimumHeight && *minimumHeight >= contentHeight ? *minimumHeight : contentHeight;
  // Short content still fills the visible area: with bounds of 800, safe area insets of 50 and 30
  // and 300 covered, visible is 420, so content of 200 gives a target of 420.
  target = std::max(target, visible);
  if (updateContainer) {
    containerHeight_ = target;
    model_->contentContainerHeightConstraintConstant = target;
  }
  // The content view grows to the next full step: at a step of 2000 and a current height of 2000,
  // a target of 4100 gives ceil(2.05) = 3 steps, or 6000. A smaller target leaves it unchanged.
  if (target > contentHeight_) {
    const double step = model_->options.scrollContentHeightGranularity;
    contentHeight_ = step * std::ceil(target / step);
    model_->contentHeightConstraintConstant = contentHeight_;
  }
  layoutContent();
}

// Passes true for the container, so it follows even while allowContentSizeChanges is false.
void ZorbScrollViewController::updateWithCurrentValues() {
  updateContentHeights(model_->contentMinimumHeight.value(), true, model_->scrollContentSize.value().height);
}

void ZorbScrollViewController::viewSafeAreaInsetsDidChange() { updateWithCurrentValues(); }

void ZorbScrollViewController::handleToolbarSizeChange(Size size) {
  // The bottom safe area is taken off the keyboard's height, and the clamp keeps a hidden keyboard
  // from giving a negative share. Toolbar 60, keyboard 336 and safe area 34 give 362; with the
  // keyboard hidden the result is 60.
  const double inset = size.height + std::max(keyboardHeight_ - scrollView_->safeAreaInsets().bottom, 0.0);
  auto contentInset = scrollView_->contentInset();
  contentInset.bottom = inset;
  scrollView_->setContentInset(contentInset);
  scrollView_->verticalScrollIndicatorInsets.bottom = inset;
  // The inset already holds the keyboard's share; adding the keyboard height
  // again would count it twice and disagree with the keyboard's own update.
  model_->keyboardPlusToolbarHeight.send(inset);
  updateWithCurrentValues();
}

void ZorbScrollViewController::animateWithKeyboard(const ui::KeyboardNotification& info,
                                                   const std::function<void()>& changes) {
  ui::Window* w = window();
  if (!w) {
    changes();
    return;
  }
  auto animator = ui::ViewAnimator::make(w->timeline(), *scrollView_);
  animator->animate({.duration = info.animationDuration, .timing = ui::timingForAnimationCurve(info.animationCurve)},
                    changes);
}

void ZorbScrollViewController::handleKeyboardChange(const ui::KeyboardNotification& info) {
  const double toolbar = model_->toolbarContentSize.value().height;
  switch (info.event) {
    case ui::KeyboardEvent::willShow: {
      keyboardHeight_ = info.endFrame.height();
      const double covered = keyboardHeight_ + toolbar - scrollView_->safeAreaInsets().bottom;
      model_->keyboardPlusToolbarHeight.send(covered);
      scrollView_->verticalScrollIndicatorInsets.bottom = covered;
      const ui::View* topView = window();
      const double top = topView ? scrollView_->convert(scrollView_->bounds(), topView).minY() : 0;
      const double offsetY = scrollView_->contentOffset().y;
      // How far the content's end would otherwise sit below the toolbar's top.
      const double below = top + (model_->scrollContentSize.value().height - offsetY) - (info.endFrame.minY() - toolbar);
      // The scroll lifts the content's end just to the toolbar's top, and by no more than the
      // covered height. With top 0, content 2000, offset 1200, toolbar 60, covered 362 and a
      // keyboard top of 508, the end lies at 800 and the toolbar's top at 448, so it scrolls 352.
      // Content of 3000 would give 1352 and is capped at 362.
      const double scroll = std::min(covered, std::max(0.0, below));
      const bool scrollUp = model_->scrollUpWhenKeyboardShown;
      animateWithKeyboard(info, [&] {
        auto inset = scrollView_->contentInset();
        inset.bottom = covered;
        scrollView_->setContentInset(inset);
        if (scrollUp) scrollView_->setContentOffset({scrollView_->contentOffset().x, offsetY + scroll});
      });
      updateWithCurrentValues();
      break;
    }
    case ui::KeyboardEvent::willHide: {
      // Cleared first, so that a later toolbar change no longer counts the keyboard.
      keyboardHeight_ = 0;
      model_->keyboardPlusToolbarHeight.send(toolbar);
      scrollView_->verticalScrollIndicatorInsets.bottom = toolbar;
      updateWithCurrentValues();
      animateWithKeyboard(info, [&] {
        auto inset = scrollView_->contentInset();
        inset.bottom = toolbar;
        scrollView_->setContentInset(inset);
      });
      break;
    }
    case ui::KeyboardEvent::didHide:
      scrollView_->verticalScrollIndicatorInsets.top = 0;
      scrollView_->verticalScrollIndicatorInsets.bottom = model_->keyboardPlusToolbarHeight.value().value_or(0);
      break;
    case ui::KeyboardEvent::didShow:
    case ui::KeyboardEvent::willChangeFrame:
    case ui::KeyboardEvent::didChangeFrame:
      break;
  }
}

void ZorbScrollViewController::handleResetSizes() {
  // For 300 ms scroll callbacks cannot switch allowContentSizeChanges, so the container stays free
  // to follow the new content.
  model_->canDisallowContentSizeChanges = false;
  std::weak_ptr<ZorbScrollViewModel> weak = model_;
  model_->loop().asyncAfter(300ms, [weak] {
    if (auto m = weak.lock()) m->canDisallowContentSizeChanges = true;
  });
  // The reset's own sends re-emit the old content size; the heights set here
  // hold until the next measured size arrives.
  resetting_ = true;
  model_->allowContentSizeChanges.send(true);
  model_->allowContentUpdates.send(true);
  containerHeight_ = 10;
  contentHeight_ = model_->options.scrollContentHeightGranularity;
  model_->contentHeightConstraintConstant = contentHeight_;
  // Called directly, because updateContentHeights returns early while resetting_ is set.
  layoutContent();
  model_->stickToBottom.send(false);
  // If a minimum height was set, the model's sink clears it and fires forceUpdateConstraints
  // within this send, which is why resetting_ must still be true here.
  model_->alignTopItemID.send(std::nullopt);
  model_->isAtBottom.send(true);
  model_->contentMinimumHeight.send(std::nullopt);
  resetting_ = false;
  scrollView_->setContentOffset({0, -scrollView_->adjustedContentInset().top});
}

}  // namespace zorb::appui
