// ZorbScrollViewModel: the scroll state and commands of the conversation
// transcript. It is the delegate of the transcript's scroll view, publishes
// what the rest of the app observes (at bottom, dragging, offset, insets) and
// performs the scroll commands: follow the bottom, align an item to the top.
//
// Lives on the main loop. Made with `make` (it hands weak references of
// itself to the scroll view and its subscriptions); one per chat, owned by
// the chat's view model. It holds the scroll view weakly and does nothing
// (answering "at bottom") once the view is gone.
//
//   auto model = ZorbScrollViewModel::make({}, loop);
//   model->attachScrollView(scrollView);  // done by ZorbScrollViewController
//   model->stickToBottom.send(true);
//   model->scrollContentSize.send({390, 2400});  // scrolls down within 0.2 s
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/ui/zorb_scroll_view_options.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/animation/property_animator.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::appui {

class ZorbScrollViewModel : public ui::ScrollViewDelegate,
                            public std::enable_shared_from_this<ZorbScrollViewModel> {
 public:
  using Event = std::monostate;
  template <class T>
  using Subject = runtime::CurrentValueSubject<T>;
  template <class T>
  using Events = runtime::PassthroughSubject<T>;

  static std::shared_ptr<ZorbScrollViewModel> make(ZorbScrollViewOptions options, runtime::MainLoop& loop) {
    return std::shared_ptr<ZorbScrollViewModel>(new ZorbScrollViewModel(std::move(options), loop));
  }
  ~ZorbScrollViewModel() override;

  const ZorbScrollViewOptions options;

  // Reply views apply live updates only while true.
  Subject<bool> allowContentUpdates{true};
  // Follow the bottom as the content grows.
  Subject<bool> stickToBottom{false};
  // The item being aligned to the top.
  Subject<std::optional<std::string>> alignTopItemID{std::nullopt};
  // Size of the toolbar over the bottom of the transcript.
  Subject<ui::Size> toolbarContentSize{ui::Size{}};
  // A new conversation: reset heights, flags and offset.
  Events<Event> resetSizes;
  // Recompute the heights now, the container included.
  Events<Event> forceUpdateConstraints;
  // A scroll to the bottom is being performed.
  Events<Event> scrollToBottomSubject;
  bool scrollUpWhenKeyboardShown = true;
  double isAtBottomThreshold = 40;
  // Whether scrolling may switch allowContentSizeChanges.
  bool canDisallowContentSizeChanges = true;
  // Whether the content container's height may follow the content.
  Subject<bool> allowContentSizeChanges{true};
  // Height covered at the bottom by keyboard and toolbar.
  Subject<std::optional<double>> keyboardPlusToolbarHeight{std::nullopt};
  Subject<ui::EdgeInsets> adjustedContentInsets{ui::EdgeInsets{}};
  Subject<ui::Point> contentOffset{ui::Point{}};
  // Id of a message whose cell changed height.
  Events<std::string> messageCellResized;
  Subject<bool> isDragging{false};
  Subject<bool> isDecelerating{false};
  // Measured size of the transcript content.
  Subject<ui::Size> scrollContentSize{ui::Size{}};
  // Last reported frame of each item, in the content coordinate space.
  std::map<std::string, ui::Rect> itemIDToFrame;
  // The visible bottom lies within the threshold of the content's end.
  Subject<bool> isAtBottom{true};
  // Minimum content height that lets the aligned item reach the top.
  Subject<std::optional<double>> contentMinimumHeight{std::nullopt};
  // Last heights applied by the controller.
  std::optional<double> contentContainerHeightConstraintConstant;
  std::optional<double> contentHeightConstraintConstant;
  // Input of the automatic scroll to the bottom (throttled to 0.2 s).
  Events<Event> scrollToBottomThrottle;

  // Called once by the controller: keeps `scrollView` weakly, becomes its
  // delegate and starts the model's subscriptions.
  void attachScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);
  // A transcript that manages its own scroll view (the hand-laid one) lends
  // it for the commands only: the model keeps it weakly and does not become
  // its delegate; the transcript publishes the scroll state itself.
  void lendScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  runtime::MainLoop& loop() const { return loop_; }

  // Stops following the bottom, then (0.1 s later) marks `id` as the aligned
  // item and (0.2 s after the call) scrolls its top to the visible top.
  void alignItemToTop(const std::string& id);
  // Puts the item's top `offset` points below the visible top at once.
  void jumpItemToTop(const std::string& id, double offset);
  // Animated scroll so the end of `contentSize` meets the visible bottom.
  void scrollToBottom(ui::Size contentSize);
  // Jumps to 50 points short of the bottom and animates the rest over 0.2 s.
  void jumpToBottom();

  void scrollViewDidChangeAdjustedContentInset(ui::ScrollView& scrollView) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
  bool scrollViewShouldScrollToTop(ui::ScrollView& scrollView) override;

 private:
  ZorbScrollViewModel(ZorbScrollViewOptions options, runtime::MainLoop& loop);

  void updateIsAtBottom(ui::Point offset, ui::Size contentSize);
  void updateAllowContentSizeChanges(ui::Point offset, ui::Size contentSize);
  void updateContentMinimumHeight(const std::optional<std::string>& id);
  void contentSizeDidChange(ui::Size size);
  // Restarts `animator` (created on first use) towards offset y.
  void animateOffsetY(std::unique_ptr<ui::PropertyAnimator>& animator, double duration, double y);
  static double bottomOffsetY(const ui::ScrollView& sv, double contentHeight);

  runtime::MainLoop& loop_;
  ui::MainLoopTimeline timeline_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ViewAnimator> viewAnimator_;
  std::unique_ptr<ui::PropertyAnimator> animator_;
  std::unique_ptr<ui::PropertyAnimator> quickAnimator_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::appui
