// LumoraProgressView: the thin bar over the lightbox's video that shows how
// far playback is: a grey track and a 4-point white bar. Moving forward
// springs; moving back (a loop restart or a seek) snaps.
//
// Lives on the main loop; animations run on the given timeline.
//
//   auto progress = std::make_shared<LumoraProgressView>(timeline, ui::Rect{0, 0, 390, 4});
//   progress->setProgress(0.25);
#pragma once

#include <memory>
#include <string>

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/view.h"

namespace zorb::imagegen {

class LumoraProgressView : public ui::View {
 public:
  LumoraProgressView(ui::Timeline& timeline, const ui::Rect& frame);
  std::string className() const override { return "LumoraProgressView"; }

  const std::shared_ptr<ui::View>& container() const { return container_; }
  const std::shared_ptr<ui::View>& bar() const { return bar_; }
  double currentProgress() const { return currentProgress_; }
  const std::shared_ptr<ui::ViewAnimator>& animator();

  // `progress`: the fraction of the width, 0 ... 1.
  virtual void setProgress(double progress);
  void layoutSubviews() override;

 private:
  ui::Timeline& timeline_;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::View> bar_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  double currentProgress_ = 0;
};

}  // namespace zorb::imagegen
