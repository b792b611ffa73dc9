/*
 * Measures, lays out and draws one pill. `configure` comes first, since it gives the label the
 * text and font that the size depends on; `snapshot` then takes that size, forces a layout and
 * renders the view into an image. Only sizes go through the shared `CitationManager` here; keeping
 * the pictures is left to the caller.
 */
#include "app/markdown/content/citation_pill_view.h"

#include <cmath>

#include "app/markdown/content/citation_manager.h"
#include "app/markdown/content/content_colors.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/views/label.h"

namespace zorb::markdown {

CitationPillView::CitationPillView(std::string title, CitationManager* sizes)
    : title(std::move(title)), sizes_(sizes), label_(std::make_shared<ui::Label>()) {}

void CitationPillView::configure(const ui::Font& font) {
  setBackgroundColor(ui::Color::system(ui::SystemColor::systemGray).withAlphaComponent(0.2));
  setClipsToBounds(true);
  layer().borderWidth = 1;
  layer().borderColor = content_colors::label().withAlphaComponent(0.07);
  label_->setText(title);
  label_->setFont(font);
  label_->textColor = content_colors::label();
  addSubview(label_);
  setUserInteractionEnabled(false);
}

ui::Size CitationPillView::intrinsicContentSize() const {
  const std::string key = CitationManager::sizeKey(title, label_->font());
  if (sizes_) {
    if (auto hit = sizes_->sizeCache.find(key); hit != sizes_->sizeCache.end()) return hit->second;
  }
  const ui::Size labelSize = label_->intrinsicContentSize();
  // 14 is the padding of 8 on the left and 6 on the right, and 6 is 3 above and 3 below: a 60 by
  // 13 label makes a 74 by 19 pill. `layoutSubviews` takes off the same amounts.
  const ui::Size size{labelSize.width + 14, labelSize.height + 6};
  if (sizes_) sizes_->storeSize(size, title, label_->font());
  return size;
}

void CitationPillView::layoutSubviews() {
  View::layoutSubviews();
  // Half the height rounds the ends fully: a height of 19 gives a radius of 9.5.
  layer().cornerRadius = bounds().height() / 2;
  label_->setFrame({8, 3, bounds().width() - 14, bounds().height() - 6});
}

std::optional<ui::Image> CitationPillView::snapshot(const ui::TraitCollection& traits,
                                                    const ui::FreeTypeTextMeasurer* fonts, double scale) {
  const ui::Size size = intrinsicContentSize();
  setFrame({0, 0, size.width, size.height});
  // The corner radius and the label's frame are set only in `layoutSubviews`, so layout has to run
  // before drawing.
  layoutIfNeeded();
  // The context is sized in points; `scale` pixels to a point.
  const int width = static_cast<int>(std::ceil(size.width));
  // Rounded up so that a fractional size, such as 74.3, gets 75 points and its last edge isn't cut
  // off.
  const int height = static_cast<int>(std::ceil(size.height));
  if (width <= 0 || height <= 0) return std::nullopt;
  ui::CairoContext context(width, height, scale, fonts, traits);
  ui::ViewRenderer::draw(*this, context);
  return ui::Image::fromPixels(context.pixels(), scale, "citation:" + title);
}

}  // namespace zorb::markdown
