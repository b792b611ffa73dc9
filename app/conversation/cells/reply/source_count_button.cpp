/*
 * Shows a pill with overlapping source icons followed by a count and a title. setIconURLs rebuilds
 * the icons and updateLabel the text; both then invalidate the intrinsic size and request layout,
 * because the pill's width depends on each. Images arrive later through the loader and fill views
 * that are already in place, so a finished load needs no new layout.
 */
#include "app/conversation/cells/reply/source_count_button.h"

#include <algorithm>

#include "platform/foundation/url.h"
#include "platform/image/image_loader.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::conversation {

namespace {

constexpr double kIconSide = 17;
constexpr double kOverlap = 4;

ui::Color borderColor() { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25); }

}  // namespace

SourceCountButton::SourceCountButton(std::shared_ptr<image::ImageLoader> loader)
    : label(std::make_shared<ui::Label>()), iconStackView(ui::View::make()), loader_(std::move(loader)) {
  setBackgroundColor(ui::Color::clear());
  setUserInteractionEnabled(true);
  label->setFont(ui::Font::preferred(ui::TextStyle::subheadline));
  label->textColor = ui::Color::system(ui::SystemColor::label);
  label->textAlignment = ui::TextAlignment::center;
  addSubview(iconStackView);
  addSubview(label);
  layer().borderWidth = 0.5;
  // A layer holds a fixed colour, so the dynamic one is resolved for the current traits here and
  // again in traitCollectionDidChange.
  layer().borderColor = borderColor().resolved(traitCollection());
  setClipsToBounds(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer&) { tapped(); });
  addGestureRecognizer(tap);
}

void SourceCountButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  layer().borderColor = borderColor().resolved(traitCollection());
}

void SourceCountButton::updateLabel() {
  // Reads count and title as they are now, so this has to run after either changes.
  label->setText(std::to_string(count) + " " + title);
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void SourceCountButton::tapped() {
  if (tapHandler) tapHandler();
}

void SourceCountButton::setIconURLs(std::vector<std::string> urls) {
  // An unchanged list keeps its views and loaded images, which avoids flicker and repeated loads
  // when the same data is set again.
  if (urls == visiblesIconsURLs_) return;
  visiblesIconsURLs_ = std::move(urls);
  for (auto& icon : iconImageViews_) icon->removeFromSuperview();
  iconImageViews_.clear();
  loads_.clear();
  for (const auto& address : visiblesIconsURLs_) {
    auto icon = std::make_shared<ui::ImageView>();
    icon->setContentMode(ui::ContentMode::scaleAspectFill);
    icon->setClipsToBounds(true);
    icon->layer().cornerRadius = 8;
    icon->layer().borderWidth = 1;
    icon->layer().borderColor = ui::Color::system(ui::SystemColor::systemBackground).resolved(traitCollection());
    // An address that does not parse gets a globe. One that parses but has no loader stays blank,
    // yet is still added and takes up room.
    if (!foundation::Url::parse(address).ok()) {
      icon->setImage(ui::Image::systemNamed("globe", kIconSide));
      icon->setTintColor(ui::Color::system(ui::SystemColor::systemGray));
    } else if (loader_) {
      // The callback holds the view weakly, so a result that arrives after the list was replaced
      // does not keep a removed icon alive.
      std::weak_ptr<ui::ImageView> weak = icon;
      loads_.push_back(loader_->load({.url = address}, [weak](Result<ui::Image> image) {
        // A failed load clears the image; no placeholder takes its place.
        if (auto view = weak.lock()) view->setImage(image.ok() ? std::optional<ui::Image>(*image) : std::nullopt);
      }));
    }
    iconStackView->addSubview(icon);
    iconImageViews_.push_back(icon);
  }
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

ui::Size SourceCountButton::sizeThatFits(ui::Size) const {
  const ui::Size text = label->sizeThatFits({1e6, 1e6});
  const auto n = static_cast<double>(iconImageViews_.size());
  // The proposal is ignored and the natural width returned. Without icons a text 80 wide gives
  // 104, which leaves 12 on each side once layoutSubviews centres it.
  const double width = n > 0 ? text.width + 16 * n - kOverlap * (n - 1) + 4 + 24 : text.width + 24;
  return {width, std::max(32.0, text.height + 16)};
}

void SourceCountButton::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const ui::Size text = label->sizeThatFits({1e6, 1e6});
  label->setBounds({0, 0, text.width, text.height});
  const auto n = static_cast<double>(iconImageViews_.size());
  // Neighbours overlap by 4, so three icons take 17 * 3 - 4 * 2 = 43. They start at x = 0, 13 and
  // 26 inside the strip, and the label begins at 43 + 9 + 4 = 56.
  const double strip = n > 0 ? kIconSide * n - kOverlap * (n - 1) : 0;
  if (n > 0) {
    iconStackView->setFrame({9, (h - kIconSide) / 2, strip, kIconSide});
    for (std::size_t i = 0; i < iconImageViews_.size(); ++i) {
      iconImageViews_[i]->setFrame({static_cast<double>(i) * (kIconSide - kOverlap), 0, kIconSide, kIconSide});
    }
  }
  const double left = n > 0 ? strip + 9 + 4 : (w - text.width) / 2;
  label->setFrame({left, (h - text.height) / 2, text.width, text.height});
  // Half the height gives fully round ends, so the radius has to follow each change of height.
  layer().cornerRadius = h / 2;
}

}  // namespace zorb::conversation
