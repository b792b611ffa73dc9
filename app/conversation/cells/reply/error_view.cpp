#include "app/conversation/cells/reply/error_view.h"

#include <algorithm>

#include "app/conversation/cells/reply/retry_button.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"

namespace zorb::conversation {

namespace {

constexpr double kMargin = 16;

double viewHeightFitting(const ui::View& v, double width) { return v.sizeThatFits({width, 1e6}).height; }

}  // namespace

ErrorView::ErrorView(std::optional<std::string> errorText, std::optional<ButtonConfiguration> configuration,
                     bool showsErrorAsTitle)
    : error(std::move(errorText)), buttonConfiguration(std::move(configuration)) {
  if (error && buttonConfiguration) {
    // The label colour is baked into the picture so that a later tint of
    // the box does not recolour the sign.
    iconView_ = std::make_shared<ui::ImageView>(ui::Image::systemNamed("exclamationmark.triangle", 24)
                                                    .withSymbolWeight(ui::FontWeight::medium)
                                                    .withTintColor(ui::Color::system(ui::SystemColor::label))
                                                    .withRenderingMode(ui::ImageRenderingMode::alwaysOriginal));
    errorOccurredLabel_ = std::make_shared<ui::Label>();
    errorOccurredLabel_->setNumberOfLines(0);
    errorOccurredLabel_->textAlignment = ui::TextAlignment::center;
    errorOccurredLabel_->setFont(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium));
    errorOccurredLabel_->setText(showsErrorAsTitle ? *error : "An error occurred");
  }
  if (error && !showsErrorAsTitle) {
    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->setFont(ui::Font::preferred(ui::TextStyle::footnote));
    messageLabel_->setAlpha(0.5);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->textAlignment = ui::TextAlignment::center;
    messageLabel_->setText(*error);
  }
  if (buttonConfiguration) retryButton_ = std::make_shared<RetryButton>(*buttonConfiguration);
  if (iconView_) addSubview(iconView_);
  if (messageLabel_) addSubview(messageLabel_);
  if (errorOccurredLabel_) addSubview(errorOccurredLabel_);
  if (retryButton_) addSubview(retryButton_);
}

ui::Size ErrorView::sizeThatFits(ui::Size size) const {
  const double width = size.width;
  const double content = width - 2 * kMargin;
  double height = iconView_ ? iconView_->intrinsicContentSize().height + 2 * kMargin : kMargin;
  if (errorOccurredLabel_) height += viewHeightFitting(*errorOccurredLabel_, content) + kMargin;
  if (messageLabel_) height += viewHeightFitting(*messageLabel_, content) + kMargin;
  if (retryButton_) height += viewHeightFitting(*retryButton_, content) + kMargin;
  return {width, height};
}

void ErrorView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  const double content = width - 2 * kMargin;
  double y = kMargin;
  if (iconView_) {
    const ui::Size icon = iconView_->intrinsicContentSize();
    iconView_->setFrame({(width - icon.width) / 2, kMargin, icon.width, icon.height});
    y = icon.height + 2 * kMargin;
  }
  if (errorOccurredLabel_) {
    const double h = viewHeightFitting(*errorOccurredLabel_, content);
    errorOccurredLabel_->setFrame({kMargin, y, content, h});
    y += h + kMargin;
  }
  if (retryButton_) {
    const ui::Size fit = retryButton_->sizeThatFits({content, 1e6});
    const double x = error ? (width - fit.width) / 2 : 0;
    retryButton_->setFrame({x, y, fit.width, fit.height});
    y += fit.height + kMargin;
  }
  if (messageLabel_) messageLabel_->setFrame({kMargin, y, content, viewHeightFitting(*messageLabel_, content)});
}

}  // namespace zorb::conversation
