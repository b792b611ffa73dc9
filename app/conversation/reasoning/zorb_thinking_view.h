// ZorbThinkingView: the header above a reply while the model thinks or
// researches. While thinking it shows a shimmering "Thinking" title with an
// elapsed-seconds counter; once a research step with a header arrives (and
// the thinking has a start time) it grows into a bordered, rounded box of
// 70 points with a spinner, the newest step header as its title and the
// thought lines scrolling past; when thinking ends it collapses to the final
// title ("Thought for 12 seconds", "Plumbex Results", "Thoughts") followed
// by a chevron. Nothing turns a finished header back to thinking.
//
// ChevronIconView: the "chevron.forward" symbol at the footnote size, half
// strength in light and 0.6 in dark; the header gives it a round blur
// behind while expanded.
//
// Made in code only; main loop only. The counter, the queued title changes
// and the expand and collapse calls run on `timeline` (the cell's).
//
//   auto header = std::make_shared<ZorbThinkingView>(state, timeline);
//   header->configure(state, false);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/markdown/content/circular_progress_view.h"
#include "app/markdown/content/scrolling_lines_animation_view.h"
#include "app/ui/kit/custom_button.h"
#include "app/ui/kit/repeating_timer.h"
#include "app/ui/kit/shimmering_background_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class ChevronIconView : public ui::View {
 public:
  explicit ChevronIconView(const ui::Rect& frame = {});
  std::string className() const override { return "ChevronIconView"; }
  const std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::View> backgroundBlurView;
  void layoutSubviews() override;
  ui::Size intrinsicContentSize() const override;
};

// The title of a finished header: "Thought for " and the thinking time in
// its largest whole unit when both times are known, else by mode
// ("Plumbex Results", "Plumbexer Results", "Thoughts").
std::string finishedThinkingTitle(const ZorbThinkingViewModel& viewModel);

class ZorbThinkingView : public ui::View {
 public:
  static constexpr double kSpacing = 4;
  static constexpr double kVerticalPadding = 12;
  static constexpr double kExpandedHeight = 70;

  ZorbThinkingView(ZorbThinkingViewModel viewModel, ui::Timeline& timeline);
  ~ZorbThinkingView() override;
  std::string className() const override { return "ZorbThinkingView"; }

  void configure(const ZorbThinkingViewModel& viewModel, bool animated);
  void expand(bool animated);
  void collapse(bool animated);

  const ZorbThinkingViewModel& viewModel() const { return viewModel_; }
  bool showScrollingAnimation() const { return showScrollingAnimation_; }
  std::int64_t timeElapsed() const { return timeElapsed_; }
  bool hasTimer() const { return timer_ != nullptr; }

  const std::shared_ptr<appui::CustomButton> containerView;
  const std::shared_ptr<ui::View> contentView;
  const std::shared_ptr<markdown::CircularProgressView> circularProgressView;
  const std::shared_ptr<markdown::ScrollingLinesAnimationView> scrollingLinesAnimationView;
  const std::shared_ptr<ui::Label> staticLabel;
  const std::shared_ptr<ui::Label> timerLabel;
  const std::shared_ptr<ChevronIconView> chevronView;
  const std::shared_ptr<ui::View> textMaskView;
  const std::shared_ptr<appui::ShimmeringBackgroundView> shimmeringBackgroundView;

  void layoutSubviews() override;
  ui::Size sizeThatFits(ui::Size size) const override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;
  // Back in a window the counter shows the seconds since thinking began.
  void didMoveToWindow() override;

 private:
  // Shows the whole seconds since thinking began, when they changed.
  void tick();
  void switchLayout(bool expanded, double cornerRadius, double duration, bool animated);
  // Runs `fn` on the timeline after the current pass, unless the header
  // is gone by then.
  void later(std::function<void(ZorbThinkingView&)> fn);

  ZorbThinkingViewModel viewModel_;
  ui::Timeline& timeline_;
  bool showScrollingAnimation_ = false;
  std::int64_t timeElapsed_ = 0;
  // When thinking began, on the header's clock.
  double countingSince_ = 0;
  std::unique_ptr<appui::RepeatingTimer> timer_;
  // Expires with the header; queued work checks it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::conversation
