// ShimmeringTextView: a line of text whose glyphs mask the view: they show
// in half-opaque label colour, and at each sweep a slanted band of the
// background colour passes through them. The owner decides when sweeps
// happen and keeps its timer in `shimmerTimer`; the view never touches it.
// A view never sized (no sizeToFit, no frame) shows nothing.
//
// Main loop only.
//
//   auto line = std::make_shared<ShimmeringTextView>("Processing...");
//   line->sizeToFit();
//   line->startShimmerAnimation();
#pragma once

#include <memory>
#include <string>

#include "app/ui/kit/gradient_view.h"
#include "app/ui/kit/repeating_timer.h"
#include "platform/ui/core/font.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

class ShimmeringTextView : public ui::View {
 public:
  static constexpr double kSweep = 2.0;

  explicit ShimmeringTextView(const std::string& text);
  std::string className() const override { return "ShimmeringTextView"; }

  const ui::Font& font() const { return font_; }
  // Applies to the label too.
  void setFont(ui::Font font);
  const std::shared_ptr<GradientView>& shimmeringGradientView() const { return gradient_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  // Held for the owner.
  std::unique_ptr<RepeatingTimer> shimmerTimer;

  // One sweep: the band, tilted by π/8, crosses the text.
  virtual void startShimmerAnimation();

  void layoutSubviews() override;
  // What the label answers.
  ui::Size sizeThatFits(ui::Size size) const override;
  // Sizes the label, the band (a quarter of the text, at most 100, twice as
  // tall) and the view to the text.
  void sizeToFit();

 private:
  ui::Font font_;
  std::shared_ptr<GradientView> gradient_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace zorb::appui
