// ImagePlaceholderAnimationView: the softly pulsing grey surface of a tile
// whose picture has not arrived: the label colour at 9 %, its opacity going
// from 0 to 1 over 1.5 s and back, over and over, while it is in a window.
// The pulse lives on an inner surface; owners show and hide the view with
// `setShown`, which sets its own alpha and stops the pulse while hidden (a
// hidden placeholder draws nothing, so nothing of it changes).
//
// Lives on the main loop. The pulse runs on the window's timeline and holds
// the view weakly; leaving the window stops it, coming back (or being shown
// again) starts it again from the dark end. While the view cannot be seen
// (off screen, or under a transparent or hidden ancestor) the pulse asks
// for no frames; seen again, it goes on in its phase.
//
//   auto placeholder = std::make_shared<ImagePlaceholderAnimationView>();
//   container->addSubview(placeholder);  // pulses from now on
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/view.h"

namespace zorb::imagegen {

class ImagePlaceholderAnimationView : public ui::View {
 public:
  static constexpr double kPulseDuration = 1.5;
  // The surface's opacity while the placeholder holds still.
  static constexpr double kStillOpacity = 0.5;

  explicit ImagePlaceholderAnimationView(const ui::Rect& frame = {});
  std::string className() const override { return "ImagePlaceholderAnimationView"; }

  // The surface's opacity `elapsed` seconds into the pulse: 0 -> 1 over
  // 1.5 s, then back to 0, repeating.
  static double pulseOpacity(double elapsed);

  // (Re)starts the pulse from the beginning, when shown and in a window.
  virtual void startAnimating();
  // Shows the placeholder (alpha 1, pulsing) or hides it (alpha 0, still).
  // Showing it while it is already shown leaves its pulse where it is.
  void setShown(bool shown);
  bool isShown() const { return shown_; }
  // Whether a shown placeholder pulses (as made) or holds still at half its
  // pulse: its owner stills it while nothing it stands for is coming, and a
  // still placeholder asks for no frames. Pulsing again starts from the
  // dark end.
  void setPulsing(bool pulsing);
  bool pulses() const { return pulsing_; }
  bool isPulsing() const { return link_ && link_->isRunning(); }
  const ui::View& surface() const { return *surface_; }

  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  void step(double now);

  std::shared_ptr<ui::View> surface_;
  std::shared_ptr<ui::DisplayLink> link_;
  std::optional<double> start_;
  bool shown_ = true;
  bool pulsing_ = true;
};

}  // namespace zorb::imagegen
