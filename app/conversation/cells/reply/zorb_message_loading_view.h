// ZorbMessageLoadingView: what a reply shows before it has produced
// anything: three small dots pulsing one after the other and, once the wait
// gets long, a shimmering still-loading line beneath them. The line's delay
// and text come from the "conversation" parameter store
// ("message_show_still_loading_delay", default 4 s; "still_loading_label",
// default "Processing..."), read once at creation.
//
// Every placement into a superview (and every `scheduleProcessingLabel`)
// hides the line and queues a reveal after the delay; queued reveals are
// never cancelled, so each one that fires reveals the line. A revealed line
// fades in over 0.25 s and then shimmers every 2.5 s while it is in a
// window.
//
// Main loop only. Reveals and shimmer run on `timeline` and hold the view
// weakly.
//
//   auto loading = std::make_shared<ZorbMessageLoadingView>(true, store, window->timeline());
//   cell->addSubview(loading);   // line appears 4 s later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/shimmering_text_view.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class ZorbMessageLoadingView : public ui::View {
 public:
  // The repeating opacity pulse of one dot (an auto-reversing ease-in-out
  // from `from` to `to` and back, forever).
  struct Pulse {
    std::string key;
    double beginTime = 0;
    double from = 0.15;
    double to = 0.5;
    double duration = 1;
    // The opacity it shows at `time`.
    double opacityAt(double time) const;
  };

  ZorbMessageLoadingView(bool showProcessingLabel, const featureflags::ParameterStore& conversationStore,
                         ui::Timeline& timeline);
  std::string className() const override { return "ZorbMessageLoadingView"; }

  const std::vector<std::shared_ptr<ui::View>>& dotViews() const { return dotViews_; }
  const std::vector<Pulse>& pulses() const { return pulses_; }
  double showProcessingDelay() const { return showProcessingDelay_; }
  const std::string& processingText() const { return processingText_; }
  const std::shared_ptr<appui::ShimmeringTextView>& processingLabel() const { return processingLabel_; }
  bool showProcessingLabel() const { return showProcessingLabel_; }

  static constexpr double topPadding = 6;
  static constexpr double dotSize = 6;
  static constexpr double spacing = 6;
  static constexpr double startOpacity = 0.15;
  static constexpr double endOpacity = 0.5;
  static constexpr double verticalSpacing = 24;
  static constexpr double kFadeIn = 0.25;
  static constexpr double kShimmerInterval = 2.5;

  // Hides the line and, when it may show, queues its reveal.
  void scheduleProcessingLabel();

  // The proposed width; the line's height (shown or not) + 36.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void didMoveToSuperview() override;
  // Back in a window the line's shimmer goes on on its beat.
  void didMoveToWindow() override;

 private:
  void reveal();

  std::vector<std::shared_ptr<ui::View>> dotViews_;
  std::vector<Pulse> pulses_;
  double showProcessingDelay_;
  std::string processingText_;
  std::shared_ptr<appui::ShimmeringTextView> processingLabel_;
  bool showProcessingLabel_;
  ui::Timeline& timeline_;
  // The line's reveal, queued from the latest placement.
  ui::TimerHandle reveal_;
};

}  // namespace zorb::conversation
