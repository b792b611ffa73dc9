/*
 * Turns raw touches into one true and one false report per press. The node hosts a view whose
 * touch handlers and optional timer all finish a press through `end()`, which lets only the first
 * of them report.
 */
#include "app/imagegen/input/press_tracker.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

namespace {

// Holds the state of one press at a time. `press_` grows at each end, and also at the start of a
// timed press, so a timer can tell whether its own press is still on. The first timed press is 1;
// lifting makes it 2 and the next press 3, so a late timer holding 1 does nothing.
class PressTrackingView : public ui::View {
 public:
  std::string className() const override { return "PressTrackingView"; }
  std::function<void(bool)> onPressingChanged;
  double minimumDuration = 1.5;
  bool endsAtMinimumDuration = false;

  void touchesBegan(const std::vector<ui::Touch*>&) override {
    // A further finger during a press starts no second report.
    if (pressing_) return;
    pressing_ = true;
    report(true);
    if (endsAtMinimumDuration && window()) {
      const int press = ++press_;
      timer_ = window()->timeline().schedule(minimumDuration, [this, press] {
        if (press == press_) end();
      });
    }
  }
  void touchesEnded(const std::vector<ui::Touch*>&) override { end(); }
  void touchesCancelled(const std::vector<ui::Touch*>&) override { end(); }

 private:
  void end() {
    // After the timer has ended the press, the later lift stops here.
    if (!pressing_) return;
    pressing_ = false;
    ++press_;
    timer_ = ui::TimerHandle();
    report(false);
  }
  void report(bool pressing) {
    if (onPressingChanged) onPressingChanged(pressing);
  }
  bool pressing_ = false;
  int press_ = 0;
  ui::TimerHandle timer_;
};

}  // namespace

ui::Node PressTracker(std::function<void(bool pressing)> onPressingChanged, double minimumDuration,
                      bool endsAtMinimumDuration) {
  using namespace ui::nodes;
  return Hosted([] { return std::static_pointer_cast<ui::View>(std::make_shared<PressTrackingView>()); },
                [onPressingChanged, minimumDuration, endsAtMinimumDuration](ui::View& view) {
                  auto& tracker = static_cast<PressTrackingView&>(view);
                  // Updates reuse the view, so a running timer keeps the duration it was scheduled
                  // with; a new value counts from the next touch.
                  tracker.onPressingChanged = onPressingChanged;
                  tracker.minimumDuration = minimumDuration;
                  tracker.endsAtMinimumDuration = endsAtMinimumDuration;
                  tracker.setUserInteractionEnabled(true);
                  tracker.setAccessibilityIdentifier("pressTracker");
                });
}

}  // namespace zorb::imagegen
