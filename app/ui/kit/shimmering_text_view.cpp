/*
 * Shows text as glyph-shaped holes onto a half-opaque background, with a gradient band as the
 * subview that passes behind them. Layout gives the band its resting place left of the bounds, and
 * a sweep moves it by transform alone, so bounds and centre still describe that resting place.
 */
#include "app/ui/kit/shimmering_text_view.h"

#include <algorithm>
#include <numbers>

#include "app/ui/kit/shimmering_background_view.h"
#include "platform/ui/core/system_color.h"

namespace zorb::appui {

ShimmeringTextView::ShimmeringTextView(const std::string& text)
    : font_(ui::Font::preferred(ui::TextStyle::body)),
      gradient_(std::make_shared<GradientView>(ui::Color::system(ui::SystemColor::systemBackground),
                                               GradientView::Axis::horizontal)),
      label_(std::make_shared<ui::Label>()) {
  label_->setNumberOfLines(0);
  label_->setFont(font_);
  label_->setText(text);
  addSubview(gradient_);
  // The label is the layer's mask and not a subview, so background and band show only where it has
  // glyphs.
  layer().mask = label_;
  setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5));
}

void ShimmeringTextView::setFont(ui::Font font) {
  font_ = std::move(font);
  label_->setFont(font_);
}

void ShimmeringTextView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // A width of 400 gives a band of 100, centred at -100; a width of 1000 is capped at 200.
  const double band = std::min(0.25 * w, 200.0);
  gradient_->setBounds({0, 0, band, 2 * h});
  gradient_->setCenter({-band, h / 2});
  // The label keeps the size it already has; only its centre follows the view.
  const ui::Size text = label_->bounds().size;
  label_->setCenter({w / 2, h / 2});
  label_->setBounds({0, 0, text.width, text.height});
}

ui::Size ShimmeringTextView::sizeThatFits(ui::Size size) const { return label_->sizeThatFits(size); }

void ShimmeringTextView::sizeToFit() {
  const ui::Size text = label_->sizeThatFits({1e6, 1e6});
  label_->setBounds({0, 0, text.width, text.height});
  gradient_->setBounds({0, 0, std::min(0.25 * text.width, 100.0), 2 * text.height});
  setBounds({0, 0, text.width, text.height});
}

void ShimmeringTextView::startShimmerAnimation() {
  const auto tilt = ui::AffineTransform::rotation(std::numbers::pi / 8);
  // Resetting to the bare tilt drops the shift left by the previous sweep, so the band starts from
  // its resting place again.
  gradient_->setTransform(tilt);
  // With width 400 and band 100 the shift is 550: the centre goes from -100 to 450.
  const double dx = bounds().width() + 1.5 * gradient_->bounds().width();
  std::weak_ptr<GradientView> weak = gradient_;
  animateSweep(*gradient_, kSweep, [weak, tilt, dx] {
    if (auto band = weak.lock()) band->setTransform(tilt.concatenating(ui::AffineTransform::translation(dx, 0)));
  });
}

}  // namespace zorb::appui
