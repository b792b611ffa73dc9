/*
 * Lays out one header in two shapes, switched by `showScrollingAnimation_`. `configure()` stores
 * the newest state: an unfinished one feeds the trace and may queue an expand, a finished one
 * drops the timer and queues a collapse. Both switches go through `switchLayout()`, which flips
 * the flag and forces `layoutSubviews()`, where frames, alphas and transforms follow from the
 * flag, the state and the measured title. The constructor only writes "Thinking", so `configure()`
 * has to run before a finished state shows its own title.
 */
#include "app/conversation/reasoning/zorb_thinking_view.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

ui::Color label(double alpha) { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(alpha); }

// The strength itself depends on the traits, so `label()` with one fixed alpha will not do. The
// system colour is resolved for the given traits first and gets its alpha after that.
ui::Color chevronTint() {
  return ui::Color::dynamic([](const ui::TraitCollection& traits) {
    return ui::Color::system(ui::SystemColor::label).resolved(traits).withAlphaComponent(traits.isDark() ? 0.6 : 0.5);
  });
}

// `seconds` in its largest whole unit, in words ("12 seconds", "3 minutes").
std::string oneUnit(double seconds) {
  struct Unit {
    double seconds;
    icu::MeasureUnit* (*make)(UErrorCode&);
  };
  // Ordered from largest to smallest, because the loop below takes the first unit that fits.
  static const Unit units[] = {{86400, &icu::MeasureUnit::createDay},
                               {3600, &icu::MeasureUnit::createHour},
                               {60, &icu::MeasureUnit::createMinute},
                               {1, &icu::MeasureUnit::createSecond}};
  // Stays on seconds when nothing fits, so 0.4 gives a count of 0 seconds. 150 stops at the minute
  // and 150 / 60 = 2.5 is cut to 2; the rest is dropped, not rounded.
  const Unit* unit = &units[3];
  for (const Unit& u : units) {
    if (std::fabs(seconds) >= u.seconds) {
      unit = &u;
      break;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::MeasureFormat format(icu::Locale::getDefault(), UMEASFMT_WIDTH_WIDE, status);
  icu::MeasureUnit* measureUnit = U_SUCCESS(status) ? unit->make(status) : nullptr;
  // An empty result tells `finishedThinkingTitle()` to write the plain number of seconds instead.
  if (U_FAILURE(status) || !measureUnit) return {};
  // The measure adopts `measureUnit` and frees it, so it must not be deleted here.
  icu::Measure measure(icu::Formattable(std::trunc(seconds / unit->seconds)), measureUnit, status);
  icu::UnicodeString text;
  icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
  if (U_SUCCESS(status)) format.formatMeasures(&measure, 1, text, position, status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string finishedThinkingTitle(const ZorbThinkingViewModel& vm) {
  // Both times are needed for a duration; with either one missing the mode alone picks the title,
  // even for a finished state.
  if (vm.thinkingStartTime && vm.thinkingEndTime) {
    const double interval = vm.thinkingEndTime->timeIntervalSince(*vm.thinkingStartTime);
    std::string duration = std::isfinite(interval) ? oneUnit(interval) : std::string();
    if (duration.empty()) {
      std::ostringstream s;
      s << interval << " seconds";
      duration = s.str();
    }
    return "Thought for " + duration;
  }
  switch (vm.reasoningMode) {
    case ReasoningMode::plumbex: return "Plumbex Results";
    case ReasoningMode::plumbexer: return "Plumbexer Results";
    default: return "Thoughts";
  }
}

// The labels live in the shimmer's mask, outside the window, where they
// would measure with the default metric rather than the one they are drawn
// with: measure their text as `host`'s window does.
ui::Size measuredLabel(const ui::View& host, const ui::Label& label, double width) {
  ui::AttributedString text = label.attributedText();
  ui::TextAttributes defaults;
  defaults.font = label.font();
  text.fillAttributes(defaults, {0, text.length()});
  const ui::Size size = ui::measurerFor(&host).boundingSize(text, width, 1);
  // The tiny subtraction keeps rounding noise from adding a point: 20.0000000001 stays 20, while
  // 20.2 becomes 21.
  return {std::ceil(size.width - 1e-9), std::ceil(size.height - 1e-9)};
}

// ---- ChevronIconView ----

ChevronIconView::ChevronIconView(const ui::Rect& frame)
    : View(frame),
      imageView(std::make_shared<ui::ImageView>(
          ui::Image::systemNamed("chevron.forward", ui::Font::preferred(ui::TextStyle::footnote).pointSize()))) {
  imageView->setTintColor(chevronTint());
  addSubview(imageView);
}

void ChevronIconView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Size image = imageView->intrinsicContentSize();
  const ui::Point centre{bounds().width() / 2, bounds().height() / 2};
  imageView->setFrame({centre.x - image.width / 2, centre.y - image.height / 2, image.width, image.height});
  if (backgroundBlurView) {
    // The blur is a circle reaching 5 points past the longer side: an 8 by 12 chevron gets a side
    // of 22 and a radius of 11.
    const double side = std::max(bounds().width(), bounds().height()) + 10;
    backgroundBlurView->setFrame({centre.x - side / 2, centre.y - side / 2, side, side});
    backgroundBlurView->layer().cornerRadius = side / 2;
    backgroundBlurView->setClipsToBounds(true);
  }
}

// Leaves the blur out, so adding or removing it does not change the size the chevron asks for.
ui::Size ChevronIconView::intrinsicContentSize() const { return imageView->intrinsicContentSize(); }

// ---- ZorbThinkingView ----

ZorbThinkingView::ZorbThinkingView(ZorbThinkingViewModel viewModel, ui::Timeline& timeline)
    : containerView(std::make_shared<appui::CustomButton>()),
      contentView(std::make_shared<ui::View>()),
      circularProgressView(markdown::CircularProgressView::make()),
      scrollingLinesAnimationView(markdown::ScrollingLinesAnimationView::make()),
      staticLabel(std::make_shared<ui::Label>()),
      timerLabel(std::make_shared<ui::Label>()),
      chevronView(std::make_shared<ChevronIconView>()),
      textMaskView(std::make_shared<ui::View>()),
      shimmeringBackgroundView(std::make_shared<appui::ShimmeringBackgroundView>(
          ui::Color::system(ui::SystemColor::systemBackground), appui::GradientView::Axis::horizontal, timeline)),
      viewModel_(std::move(viewModel)),
      timeline_(timeline) {
  staticLabel->setFont(ui::Font::preferred(ui::TextStyle::body));
  staticLabel->textColor = label(1);
  timerLabel->setFont(ui::Font::preferred(ui::TextStyle::callout));
  timerLabel->textColor = label(0.5);

  addSubview(containerView);
  containerView->addSubview(circularProgressView);
  containerView->addSubview(scrollingLinesAnimationView);
  containerView->addSubview(contentView);
  contentView->addSubview(shimmeringBackgroundView);
  contentView->addSubview(chevronView);
  // The labels are never drawn as ordinary subviews: they shape the mask through which the
  // shimmering background shows. Their alpha therefore sets how strongly the text appears, full
  // for the title and half for the counter.
  textMaskView->addSubview(staticLabel);
  textMaskView->addSubview(timerLabel);
  shimmeringBackgroundView->layer().mask = textMaskView;
  scrollingLinesAnimationView->showsGradientMask = true;
  scrollingLinesAnimationView->updateGradientMask();
  containerView->setClipsToBounds(true);

  shimmeringBackgroundView->setBackgroundColor(label(0.8));
  circularProgressView->setAlpha(0);
  scrollingLinesAnimationView->setAlpha(0);
  containerView->layer().borderColor = label(0.15);
  containerView->layer().borderWidth = 0;
  staticLabel->setText("Thinking");

  if (!viewModel_.isFinished) {
    // The counter starts from the moment the header is made, not from the model's
    // `thinkingStartTime`, which serves the finished title.
    countingSince_ = timeline_.now();
    // The block runs only while the timer lives, which the header owns. It
    // ticks only while the header is in a window (a cell kept off screen,
    // a conversation not shown asks for no frames).
    timer_ = std::make_unique<appui::RepeatingTimer>(timeline_, 1.0, [this] { tick(); }, this);
  }
}

void ZorbThinkingView::tick() {
  // The count comes from the clock and not from the number of beats, so a pause loses nothing:
  // paused at 5 s and resumed at 42 s, it shows "42s". The small addition lets a beat at
  // 2.9999999999 count as 3.
  const auto seconds = static_cast<std::int64_t>(std::floor(timeline_.now() - countingSince_ + 1e-9));
  // `timeElapsed_` starts at 0, so no "0s" is written; the first text is "1s".
  if (seconds == timeElapsed_) return;
  timeElapsed_ = seconds;
  later([n = seconds](ZorbThinkingView& self) { self.timerLabel->setText(std::to_string(n) + "s"); });
}

void ZorbThinkingView::didMoveToWindow() {
  ui::View::didMoveToWindow();
  // The timer is gone once thinking has finished, and there is nothing left to pause.
  if (!timer_) return;
  if (!window()) {
    timer_->pause();
    return;
  }
  // Back in a window: the seconds it missed show at once, and the counter
  // goes on on its beat.
  tick();
  timer_->resume();
}

// Cleared before the members are destroyed, so a queued block finds either a false flag or an
// expired pointer and leaves the header alone.
ZorbThinkingView::~ZorbThinkingView() { *alive_ = false; }

void ZorbThinkingView::later(std::function<void(ZorbThinkingView&)> fn) {
  // Held weakly, so waiting work does not keep the flag alive; `this` may be used only after the
  // check below.
  std::weak_ptr<bool> alive = alive_;
  timeline_.post(0, [this, alive, fn = std::move(fn)] {
    auto token = alive.lock();
    if (token && *token) fn(*this);
  });
}

void ZorbThinkingView::configure(const ZorbThinkingViewModel& viewModel, bool animated) {
  viewModel_ = viewModel;
  if (viewModel_.isFinished) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    timerLabel->setHidden(true);
    later([animated](ZorbThinkingView& self) { self.collapse(animated); });
    shimmeringBackgroundView->stopShimmering();
    // Set at once, ahead of the queued collapse, whose layout takes its height from the title.
    staticLabel->setText(finishedThinkingTitle(viewModel_));
    setNeedsLayout();
    return;
  }
  // Fed while still collapsed too, so the lines are already there when the box opens.
  scrollingLinesAnimationView->update(viewModel_.thinkingTrace);
  if (!viewModel_.plumbexItems.empty() && !viewModel_.plumbexItems.back().header.empty()) {
    later([header = viewModel_.plumbexItems.back().header](ZorbThinkingView& self) {
      self.staticLabel->setText(header);
      self.setNeedsLayout();
    });
    if (!showScrollingAnimation_) {
      // Without a start time the step header still becomes the title, but the box stays closed.
      if (!viewModel_.thinkingStartTime) return;
      later([animated](ZorbThinkingView& self) { self.expand(animated); });
    }
  }
  shimmeringBackgroundView->startShimmering();
}

void ZorbThinkingView::switchLayout(bool expanded, double cornerRadius, double duration, bool animated) {
  setNeedsLayout();
  containerView->layer().cornerRadius = cornerRadius;
  // The flag and the forced layout belong in the same block: the animator has to see the frames,
  // alphas and transforms change inside it. Left to a later layout pass, they would jump.
  auto apply = [this, expanded] {
    showScrollingAnimation_ = expanded;
    setNeedsLayout();
    layoutIfNeeded();
  };
  ui::Window* w = window();
  // The animation runs on the window's timeline, so without a window the new layout is applied
  // directly.
  if (!animated || !w) return apply();
  auto animator = ui::ViewAnimator::make(w->timeline(), *this);
  animator->animate(ui::AnimationParameters::springDamping(duration, 0.9, 0), apply);
}

void ZorbThinkingView::expand(bool animated) { switchLayout(true, 16, 0.5, animated); }

void ZorbThinkingView::collapse(bool animated) { switchLayout(false, 0, 0.6, animated); }

void ZorbThinkingView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  const bool expanded = showScrollingAnimation_;
  chevronView->setAlpha(viewModel_.isFinished || expanded ? 1 : 0);
  // Each branch sets again what the other one changes, since the same views pass between both
  // shapes.
  if (expanded) {
    containerView->layer().borderWidth = 1;
    containerView->setFrame({0, 0, width, kExpandedHeight});
    scrollingLinesAnimationView->setAlpha(1);
    circularProgressView->setAlpha(1);
    circularProgressView->setTransform(ui::AffineTransform());
    staticLabel->setTransform(ui::AffineTransform::translation(36, 0));
    timerLabel->setTransform(ui::AffineTransform::translation(36, 0));
    if (!chevronView->backgroundBlurView) {
      auto blur = std::make_shared<appui::CustomBlurEffectView>(ui::Color::system(ui::SystemColor::systemBackground), 20, 0.75);
      chevronView->backgroundBlurView = blur;
      chevronView->insertSubview(blur, 0);
    }
  } else {
    containerView->layer().borderWidth = 0;
    containerView->setFrame({0, 0, width, measuredLabel(*this, *staticLabel, bounds().width()).height});
    circularProgressView->setAlpha(0);
    circularProgressView->setTransform(
        ui::AffineTransform::scale(0.2, 0.2).concatenating(ui::AffineTransform::translation(-16, 0)));
    staticLabel->setTransform(ui::AffineTransform());
    timerLabel->setTransform(ui::AffineTransform());
    if (chevronView->backgroundBlurView) {
      chevronView->backgroundBlurView->removeFromSuperview();
      chevronView->backgroundBlurView.reset();
    }
  }
  const ui::Rect box = containerView->bounds();
  // Expanded, the content is inset by 16 at the sides and 12 above and below, which leaves 46 of
  // the 70 points in height. Collapsed, it fills the box.
  contentView->setFrame(expanded ? ui::Rect{16, kVerticalPadding, box.width() - 32, box.height() - 2 * kVerticalPadding} : box);
  shimmeringBackgroundView->setFrame(contentView->bounds());
  textMaskView->setFrame(shimmeringBackgroundView->bounds());

  const ui::Size title = measuredLabel(*this, *staticLabel, contentView->bounds().width());
  staticLabel->setFrame({0, 0, title.width, title.height});
  timerLabel->setFrame({title.width + kSpacing, 0, 50, measuredLabel(*this, *timerLabel, 50).height});

  const ui::Size chevron = chevronView->imageView->intrinsicContentSize();
  const double content = contentView->bounds().width();
  // A finished chevron sits right after the title, where the now hidden counter stood. Until then
  // it keeps to the right edge: content 300 wide and a chevron of 8 put it at 292.
  const double x = viewModel_.isFinished ? title.width + kSpacing : content - chevron.width;
  chevronView->setFrame({x, (contentView->bounds().height() - chevron.height) / 2, chevron.width, chevron.height});

  // Size and centre are set separately because the collapsed spinner carries a scale. It spans 16
  // to 42, 10 points short of the lines at 52.
  circularProgressView->setBounds({0, 0, 26, 26});
  circularProgressView->setCenter({16 + 13, box.height() / 2});
  const double parentWidth = superview() ? superview()->bounds().width() : 100;
  // As wide as the parent although it starts at 52, and at least 60 high even in a one-line
  // header; the container clips what sticks out.
  scrollingLinesAnimationView->setFrame({52, 0, parentWidth, std::max(box.height(), 60.0)});
}

ui::Size ZorbThinkingView::sizeThatFits(ui::Size size) const {
  if (showScrollingAnimation_) return {size.width, 60};
  const ui::Size title = measuredLabel(*this, *staticLabel, size.width);
  // The extra 60 holds the gap of 4 and the counter's 50, with 6 to spare: a title of 70 asks for
  // 130, and the counter ends at 124.
  return {title.width + 60, title.height};
}

void ZorbThinkingView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  // Assigned again so that the border takes the colour for the new traits.
  containerView->layer().borderColor = label(0.15);
}

}  // namespace zorb::conversation
