// The lightbox's layout per display layout, and the screen's appearance.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

namespace zorb::imagegen {

// Places everything from top to bottom in one pass: the media first, then the action bar, speech
// editor, prompts and edit conversation, each from the heights above it. The sum becomes the
// scroll content's height. showPicture also calls it directly.
void LumoraLightboxViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!isViewLoaded()) return;
  using M = LightboxMetrics;
  auto root = viewShared();
  const ui::Rect bounds = root->bounds();
  const double vw = bounds.size.width;
  const double vh = bounds.size.height;
  const ui::EdgeInsets safe = root->safeAreaInsets();
  const LightboxViews& v = views_;
  // The container gets its frame first, because the scroll view and the mask are sized from its
  // bounds.
  v.scrollViewContainer->setFrame(bounds);
  v.scrollView->setFrame(v.scrollViewContainer->bounds());
  scrolling_.layoutMask(v.scrollViewContainer->bounds());
  // Ends level with the 72-point buttons, which start 16 points above the safe area: a top inset
  // of 59 gives a bar 59 - 16 + 72 = 115 high.
  v.navigationBar->setFrame({0, 0, vw, safe.top - 16 + 72});
  if (v.backButton) v.backButton->setFrame({safe.left - 8, safe.top - 16, 72, 72});
  // Reaches 8 points past the safe area, as the back button does on its side. With a width of 393
  // and no right inset, x is 329 and the right edge 401.
  if (v.closeButton) v.closeButton->setFrame({vw - safe.right + 8 - 72, safe.top - 16, 72, 72});
  v.librarySourceView->setFrame({safe.left + 12, vh - safe.bottom - 12 - 30, 30, 30});

  const bool narrow = services_.checkGate && services_.checkGate(M::kNarrowContentGate);
  // The cap applies to the media, bar, speech editor and prompts, which are centred on the full
  // width; the edit conversation below still uses all of `vw`.
  const double w = narrow && vw > M::kNarrowContentWidth ? M::kNarrowContentWidth : vw;
  const double centerX = vw / 2;
  // Must come before the next lines, which read the media container's new bounds.
  layoutMedia(bounds, w, safe);

  playback_.layout(v.videoContainer->bounds());
  const double m = v.mediaContainer->bounds().size.height;
  if (services_.checkGate && services_.checkGate(M::kScrollingContainerGate)) {
    picture_.imageScrollViewController()->viewDidLayoutSubviews();
  }

  auto& bar = actionsView();
  bar->setBounds({{0, 0}, {w, M::kBarHeight}});
  bar->setCenter({centerX, m + M::kGap + M::kBarHeight / 2});
  const ui::Size speech = v.speechEditingView->sizeThatFits({w, 0});
  v.speechEditingView->setBounds({{0, 0}, {w, speech.height}});
  v.speechEditingView->setCenter({centerX, m + M::kGap + M::kBarHeight + M::kGap + speech.height / 2});
  // The editor has to lay itself out now, since the next line reads its send button's centre.
  v.speechEditingView->layoutIfNeeded();
  v.loadingIndicator->setCenter(v.speechEditingView->sendButton()->center());

  double y = m + M::kGap + M::kBarHeight + M::kGap;
  // The editor is placed in either case, but takes up room only with a local video and the speech
  // control showing; otherwise the prompts start directly below the bar.
  if (image_.localVideoURL && actions_.isTTSControlShown()) y += speech.height + M::kGap;
  for (const auto& section : prompts_.sections()) {
    // Only a side that has a button is inset. Set before measuring, so the height below is asked
    // for with these insets in force.
    section->promptContentInsets = {0, v.backButton ? M::kPromptSideInset : 0, 0,
                                    v.closeButton ? M::kPromptSideInset : 0};
    const double height = section->sizeThatFits({w, 0}).height;
    section->setBounds({{0, 0}, {w, height}});
    section->setCenter({centerX, y + height / 2});
    section->layoutIfNeeded();
    // Sections follow one another without a gap; a single gap comes after the last.
    y += height;
  }
  y += M::kGap;

  const auto& controlsHeight = services_.screens.imageModeControlsHeight;
  const double controls = controlsHeight ? controlsHeight().value_or(0) : 0;
  double total = y;
  const auto& edit = editConversation_.container();
  // Messages alone are not enough: until the list has reported its size, the host keeps its
  // collapsed height, which is not added to the total.
  if (editConversation_.hasMessages() && editConversation_.viewModel()->canvasSize.value()) {
    const double height = editConversation_.measuredHeight(vw);
    edit->setFrame({0, y, vw, height});
    // With y at 900, a list of 400, controls of 60 and a bottom inset of 34, the total is 1394, so
    // the last message can scroll clear of the controls.
    total = y + height + controls + safe.bottom;
  } else {
    edit->setFrame({0, y, vw, M::kCollapsedEditHeight});
  }
  scrolling_.setContentTotalHeight(total);
  v.scrollView->setContentSize({vw, total});
  generation_.layout();
}

void LumoraLightboxViewController::layoutMedia(const ui::Rect& bounds, double w, const ui::EdgeInsets& safe) {
  using M = LightboxMetrics;
  const auto& media = views_.mediaContainer;
  const double vh = bounds.size.height;
  const double hmax = M::kMaximumMediaFraction * vh;
  // Height for the width `w`, from the loaded picture if there is one and otherwise from the
  // item's declared ratio. A 1000 by 500 picture at a width of 400 asks for 200. A ratio of zero
  // counts as infinitely tall and so ends at the maximum.
  auto normalHeight = [&] {
    if (const auto& picture = picture_.imageScrollViewController()->image()) {
      const ui::Size size = picture->size();
      const double aspect = size.height > 0 ? size.width / size.height : 0;
      const double natural = aspect > 0 ? w / aspect : std::numeric_limits<double>::infinity();
      // The maximum is applied last, so it wins over the minimum when the view is very short.
      return std::min(hmax, std::max(M::kMinimumMediaHeight, natural));
    }
    double estimate = image_.aspectRatio > 0 ? w / image_.aspectRatio : std::numeric_limits<double>::infinity();
    if (estimate <= M::kMinimumMediaHeight) estimate = M::kMinimumMediaHeight;
    return std::min(hmax, estimate);
  };
  double h = 0;
  switch (displayLayout) {
    case DisplayLayout::fullScreen:
      h = vh - M::kBarHeight - M::kGap - safe.bottom;
      break;
    case DisplayLayout::normal:
      h = normalHeight();
      break;
    case DisplayLayout::fullScreenWithInputBarSpace: {
      const auto& controlsHeight = services_.screens.imageModeControlsHeight;
      const double controls = controlsHeight ? controlsHeight().value_or(0) : 0;
      double avail = vh - M::kBarHeight - M::kGap - safe.bottom - 5 - controls;
      const auto& sections = prompts_.sections();
      // Only the first section's prompt takes room from the media, and only if it has text.
      if (!sections.empty() && !sections.front()->prompt.prompt.empty()) {
        avail -= sections.front()->promptView()->sizeThatFits({w, 0}).height + 12;
      }
      if (!editConversation_.hasMessages()) {
        // Left-aligned, with room for the input bar and the keyboard.
        media->setFrame({0, 0, w, std::max(0.0, avail - scrolling_.keyboardHeight())});
        return;
      }
      // Once the conversation has messages the screen scrolls, so the media takes its normal
      // height and `avail` goes unused.
      h = normalHeight();
      break;
    }
  }
  // Keeps the bounds' origin and changes only the size; a centre at h / 2 then puts the top edge
  // at 0.
  media->setBounds({media->bounds().origin, {w, h}});
  media->setCenter({bounds.size.width / 2, h / 2});
}

// ---- Appearance ----

void LumoraLightboxViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (services_.favorites.refreshSavedPosts) services_.favorites.refreshSavedPosts();
  // Waits for the appearance because the keyboard is observed through the window.
  if (ui::Window* w = window()) scrolling_.observeKeyboard(*w);
}

void LumoraLightboxViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (services_.screens.showVideoPrompt) services_.screens.showVideoPrompt(std::nullopt);
  auto* coordinator = transitionCoordinator();
  // Only an interactive transition needs the handler below; a plain dismissal is reported from
  // viewDidDisappear.
  if (!coordinator || !coordinator->isInteractive) return;
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  // The user can still abandon the gesture, so editing, playback and the delegate are left alone
  // until it ends without being cancelled. The weak reference keeps the handler from prolonging
  // this lightbox's life.
  coordinator->notifyWhenInteractionChanges([weak](bool cancelled) {
    auto self = weak.lock();
    if (!self || cancelled) return;
    const LightboxPromptServices& prompts = self->services_.prompts;
    if (prompts.removeEditMode) prompts.removeEditMode();
    if (prompts.setEditingPrompt) prompts.setEditingPrompt(false);
    self->playback().videoViewModel()->isPlayingControl.send(false);
    if (auto d = self->delegate.lock()) d->lightboxDidClose(*self);
  });
}

void LumoraLightboxViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // A view also disappears for other reasons than its own dismissal; the player is kept then.
  if (!isBeingDismissed()) return;
  playback_.teardownPlayer();
  if (auto d = delegate.lock()) d->lightboxDidClose(*this);
}

}  // namespace zorb::imagegen
