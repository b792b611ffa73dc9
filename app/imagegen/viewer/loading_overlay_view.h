// LoadingOverlayView: a clear overlay, hidden at first, that shows a dark
// rounded pill with the spinner and a short text in its bottom-right corner
// while an upload runs. The pill's width follows the text.
//
// `show` fades the overlay in over 0.3 s; `hide` fades it out and hides it
// when the fade ends, unless a `show` came after that hide (an overlay shown
// again meanwhile stays up).
//
// Lives on the main loop; fades run on the given timeline.
//
//   auto overlay = std::make_shared<LoadingOverlayView>(timeline);
//   overlay->show("Uploading...");
//   overlay->hide();
#pragma once

#include <memory>
#include <string>

#include "app/imagegen/viewer/custom_spinner_view.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

class LoadingOverlayView : public ui::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr const char* kDefaultText = "Uploading...";

  explicit LoadingOverlayView(ui::Timeline& timeline, const ui::Rect& frame = {});
  std::string className() const override { return "LoadingOverlayView"; }

  const std::shared_ptr<ui::View>& pillContainer() const { return pill_; }
  const std::shared_ptr<CustomSpinnerView>& spinner() const { return spinner_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }

  virtual void show(const std::string& text);
  virtual void hide();
  void didMoveToSuperview() override;

 protected:
  virtual void setupViews();

 private:
  // Kept while the overlay lives: fades end on it. It holds the overlay weakly.
  ui::ViewAnimator& animator();
  ui::Timeline& timeline_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  std::shared_ptr<ui::View> pill_;
  std::shared_ptr<CustomSpinnerView> spinner_;
  std::shared_ptr<ui::Label> label_;
  // Counts shows, so a hide's completion knows whether one came after it.
  unsigned showGeneration_ = 0;
  bool constraintsActive_ = false;
};

}  // namespace zorb::imagegen
