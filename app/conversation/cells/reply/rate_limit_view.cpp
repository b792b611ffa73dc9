/*
 * Stacks a warning symbol, a headline and one line of advice, each centred horizontally. The
 * content is fixed in the constructor; afterwards only geometry changes. sizeThatFits keeps the
 * proposed width and sums the measured parts into a height, and layoutSubviews measures them again
 * to place each below the one before.
 */
#include "app/conversation/cells/reply/rate_limit_view.h"

#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"

namespace zorb::conversation {

namespace {

constexpr double kGap = 16;

// The huge height leaves the width as the only limit, so a wrapping label reports its full height.
double labelHeightFitting(const ui::Label& label, double width) { return label.sizeThatFits({width, 1e6}).height; }

}  // namespace

RateLimitView::RateLimitView(const std::optional<session::Credentials>& credentials)
    : contentView(ui::View::make()),
      exclamationMark(std::make_shared<ui::ImageView>(
          ui::Image::systemNamed("exclamationmark.triangle", ui::Font::preferred(ui::TextStyle::title1).pointSize())
              .withSymbolWeight(ui::FontWeight::medium))),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()) {
  exclamationMark->setTintColor(ui::Color::system(ui::SystemColor::label));
  titleLabel->setText(kTitle);
  titleLabel->setFont(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium));
  titleLabel->setNumberOfLines(0);
  subtitleLabel->setNumberOfLines(0);
  // Missing credentials count as signed out. The optional is tested first because an empty one
  // must not be dereferenced.
  subtitleLabel->setText(credentials && credentials->isAuthed() ? kWaitLine : kSignInLine);
  addSubview(contentView);
  contentView->addSubview(exclamationMark);
  contentView->addSubview(titleLabel);
  contentView->addSubview(subtitleLabel);
}

ui::Size RateLimitView::sizeThatFits(ui::Size size) const {
  const double labelWidth = size.width - contentInsets.left - contentInsets.right;
  // With an icon 28 high and labels of 20 each the height is 16 + 28 + 16 + 20 + 16 + 20 + 16 =
  // 132.
  return {size.width, contentInsets.top + exclamationMark->intrinsicContentSize().height + kGap +
                          labelHeightFitting(*titleLabel, labelWidth) + kGap + labelHeightFitting(*subtitleLabel, labelWidth) +
                          contentInsets.bottom};
}

void RateLimitView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  const ui::Size icon = exclamationMark->intrinsicContentSize();
  // These frames are relative to contentView, which is placed at this view's origin, so widths
  // taken from bounds() can be used directly.
  exclamationMark->setFrame({(width - icon.width) / 2, 0, icon.width, icon.height});
  const ui::Size title = titleLabel->sizeThatFits(bounds().size);
  titleLabel->setFrame({(width - title.width) / 2, icon.height + kGap, title.width, title.height});
  const ui::Size subtitle = subtitleLabel->sizeThatFits(bounds().size);
  subtitleLabel->setFrame(
      {(width - subtitle.width) / 2, icon.height + kGap + title.height + kGap, subtitle.width, subtitle.height});
  contentView->setFrame({0, 0, width, icon.height + kGap + title.height + kGap + subtitle.height + kGap});
}

}  // namespace zorb::conversation
