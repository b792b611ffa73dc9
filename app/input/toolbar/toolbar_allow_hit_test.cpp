/*
 * Keeps one control's entry in the toolbar's touch table in step with the control. The component
 * feeds measured frames, activity changes and appearance events into a region object held in its
 * state, and that object writes or erases the entry through a weak pointer to the toolbar. A
 * separate observable switch tells controls whether they may take presses.
 */
#include "app/input/toolbar/toolbar_allow_hit_test.h"

#include "app/ui/touch_region.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

void ToolbarHitTestRegion::frameChanged(ui::Rect frame) {
  frame_ = frame;
  if (!isActive_) return;
  if (auto toolbar = toolbar_.lock()) toolbar->toolbarAllowHitTest[key_] = frame;
}

void ToolbarHitTestRegion::activeChanged(bool isActive) {
  if (isActive_ == isActive) return;
  isActive_ = isActive;
  if (isActive) {
    registerFrame();
  } else if (auto toolbar = toolbar_.lock()) {
    toolbar->toolbarAllowHitTest.erase(key_);
  }
}

void ToolbarHitTestRegion::appeared() {
  if (isActive_) registerFrame();
}

void ToolbarHitTestRegion::disappeared() {
  if (auto toolbar = toolbar_.lock()) toolbar->toolbarAllowHitTest.erase(key_);
}

void ToolbarHitTestRegion::registerFrame() {
  auto toolbar = toolbar_.lock();
  if (!toolbar) return;
  if (frame_) {
    toolbar->toolbarAllowHitTest[key_] = *frame_;
  } else {
    toolbar->toolbarAllowHitTest.erase(key_);
  }
}

ui::Node ToolbarAllowHitTest(ui::Node content, const std::shared_ptr<ToolbarViewModel>& toolbar, std::string key,
                             bool isActive) {
  if (!toolbar) return content;
  std::weak_ptr<ToolbarViewModel> weak = toolbar;
  return Component([content = std::move(content), weak, key = std::move(key), isActive](ui::BuildContext& ctx) {
    // The state keeps the region built first, so the key stays as first given, while later
    // isActive values reach it through onChange.
    auto r = ctx.state<std::shared_ptr<ToolbarHitTestRegion>>(
                    std::make_shared<ToolbarHitTestRegion>(weak, key, isActive))
                 .get();
    return appui::readTouchRegion(content, [r](ui::Rect frame) { r->frameChanged(frame); })
        .onChange(isActive, std::function<void(const bool&, const bool&)>(
                                [r](const bool&, const bool& now) { r->activeChanged(now); }))
        .onAppear([r] { r->appeared(); })
        .onDisappear([r] { r->disappeared(); });
  });
}

void ToolbarButtonPresses::set(bool allowed) {
  if (allowed_ == allowed) return;
  // Announced before the write, so an observer that reads allowed() during the call still sees the
  // old value.
  objectWillChange();
  allowed_ = allowed;
}

bool toolbarAllowsButtonPresses(ui::BuildContext& ctx) {
  auto presses = ctx.environmentObject<ToolbarButtonPresses>();
  if (!presses) return true;
  // Without this the caller would read the value once and miss the flip.
  ctx.observe(presses);
  return presses->allowed();
}

}  // namespace zorb::input
