/*
 * Draws a button as layers, from back to front: blur, tinted shape, icon and title. The
 * constructor copies icon and title from the configuration into the views, so changing those
 * fields later does not update what is drawn; the action is the exception, since handleTap reads
 * it at each tap. sizeThatFits and layoutSubviews share the insets and the icon gap, and must
 * change together.
 */
#include "app/conversation/cells/reply/retry_button.h"

#include <algorithm>

#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::conversation {

namespace {

constexpr double kCornerRadius = 16;
constexpr double kIconGap = 10;

ui::Font titleFont() { return ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium); }

}  // namespace

ui::Color RetryButton::blue() { return ui::Color::system(ui::SystemColor::systemBlue); }

RetryButton::RetryButton(ErrorView::ButtonConfiguration configuration)
    : backgroundView(std::make_shared<appui::UnevenRoundedRectangleView>()),
      blurView(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemUltraThinMaterial)),
      iconImageView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      buttonConfiguration(std::move(configuration)) {
  backgroundView->topLeading = backgroundView->topTrailing = kCornerRadius;
  backgroundView->bottomTrailing = backgroundView->bottomLeading = kCornerRadius;
  // The shape and the blur cover the whole button, so they are kept out of touch handling and
  // touches reach the button itself.
  backgroundView->setUserInteractionEnabled(false);
  blurView->setUserInteractionEnabled(false);
  blurView->layer().cornerRadius = kCornerRadius;
  // The corner radius cuts off the blur only with clipping on.
  blurView->setClipsToBounds(true);
  iconImageView->setTintColor(ui::Color::system(ui::SystemColor::label));
  iconImageView->setContentMode(ui::ContentMode::scaleAspectFit);
  titleLabel->setFont(titleFont());
  titleLabel->setNumberOfLines(1);
  setBackgroundColor(ui::Color::clear());
  addSubview(blurView);
  addSubview(backgroundView);
  addSubview(iconImageView);
  addSubview(titleLabel);
  // Reads the member, because the constructor's parameter has already been moved from.
  if (buttonConfiguration.icon) {
    iconImageView->setImage(
        ui::Image::systemNamed(*buttonConfiguration.icon, titleFont().pointSize()).withSymbolWeight(ui::FontWeight::medium));
  }
  titleLabel->setText(buttonConfiguration.title);
  if (buttonConfiguration.isBigRetryButton) {
    backgroundView->baseFillColor = blue();
    backgroundView->baseStrokeBorderColor = blue();
    // The alpha applies to the whole shape, fading fill and border alike; icon and title are
    // siblings, so they keep their full strength.
    backgroundView->setAlpha(0.2);
  }
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer&) { handleTap(); });
  addGestureRecognizer(tap);
}

void RetryButton::handleTap() {
  if (buttonConfiguration.action) buttonConfiguration.action();
}

ui::Size RetryButton::sizeThatFits(ui::Size size) const {
  const ui::Size icon = iconImageView->sizeThatFits(size);
  const ui::Size title = titleLabel->sizeThatFits(size);
  // An icon of 20 by 20 and a title of 50 by 22 give 20 + 20 + 10 + 50 + 20 = 120 wide and 22 + 20
  // = 42 high. The gap is counted even without an icon.
  const double width = icon.width + contentInsets.left + kIconGap + title.width + contentInsets.right;
  const double height = std::max(icon.height, title.height) + contentInsets.top + contentInsets.bottom;
  return {std::min(width, size.width), std::min(height, size.height)};
}

void RetryButton::layoutSubviews() {
  appui::CustomButton::layoutSubviews();
  // Runs at each layout and replaces the label tint the constructor gave the icon.
  if (buttonConfiguration.isBigRetryButton) {
    titleLabel->textColor = blue();
    iconImageView->setTintColor(blue());
  }
  const ui::Rect b{0, 0, bounds().width(), bounds().height()};
  blurView->setFrame(b);
  backgroundView->setFrame(b);
  const double h = b.height();
  const double vertical = contentInsets.top + contentInsets.bottom;
  if (buttonConfiguration.icon) {
    const ui::Size icon = iconImageView->sizeThatFits(b.size);
    // Centres within the height left between the insets: in a button 42 high, an icon of 20 gets y
    // = (42 - 20 - 20) / 2 + 10 = 11.
    iconImageView->setFrame({contentInsets.left, (h - vertical - icon.height) / 2 + contentInsets.top, icon.width,
                             icon.height});
    const ui::Size title = titleLabel->sizeThatFits(b.size);
    // The title starts from the icon's frame, so the icon has to be placed first.
    titleLabel->setFrame({iconImageView->frame().maxX() + kIconGap,
                          (h - vertical - title.height) / 2 + contentInsets.top, title.width, title.height});
  } else {
    // With no icon the title is measured at its natural size and centred in the whole button,
    // ignoring the insets.
    const ui::Size title = titleLabel->sizeThatFits({1e6, 1e6});
    titleLabel->setFrame({(b.width() - title.width) / 2, (h - title.height) / 2, title.width, title.height});
  }
}

}  // namespace zorb::conversation
