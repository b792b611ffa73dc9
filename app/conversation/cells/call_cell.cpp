/*
 * Draws a right-aligned bubble that sums up one or more calls with an icon, title, subtitle and,
 * for several calls, a count badge. setCallGroups fills the labels, and both measuring and layout
 * read their widths back from those labels, so it has to run first. sizeThatFits and
 * layoutSubviews share bubbleWidth and badgeWidth; a spacing changed in one must be changed in the
 * other, or the text no longer fits the measured height.
 */
#include "app/conversation/cells/call_cell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/system_color.h"

namespace zorb::conversation {

namespace {

constexpr double kIconSide = 20;
// Everything in the bubble's width that is not text; subtracting it from the bubble width gives
// the text column.
constexpr double kHorizontalRoom = 64;  // 16 inset + 20 icon + 8 gap + 20 trailing
constexpr double kBadgeHeight = 24;

// The secondary text colour: the label colour at half opacity in light
// appearance, 60 % in dark.
ui::Color subtleLabel() {
  return ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white().withAlphaComponent(0.6));
}

double lineWidth(const ui::Label& label) { return label.sizeThatFits({1e6, 1e6}).width; }
// Clamps a negative width to 0, which occurs when the cell is narrower than the fixed room, and
// rounds up so a fractional line height is not cut.
double wrappedHeight(const ui::Label& label, double width) {
  return std::ceil(label.sizeThatFits({std::max(0.0, width), 0}).height);
}

}  // namespace

CallCell::CallCell(CallTexts callTexts)
    : texts(callTexts),
      bubbleView(std::make_shared<appui::UnevenRoundedRectangleView>()),
      iconView(std::make_shared<ui::ImageView>(ui::Image::systemNamed("waveform", kIconSide))),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()),
      badgeLabel(std::make_shared<ui::Label>()) {
  bubbleView->topLeading = bubbleView->topTrailing = bubbleView->bottomTrailing = bubbleView->bottomLeading = 24;
  setBackgroundColor(ui::Color::clear());
  iconView->setTintColor(ui::Color::system(ui::SystemColor::label));
  iconView->setContentMode(ui::ContentMode::scaleAspectFit);
  titleLabel->setFont(ui::Font::boldSystemFont(16));
  titleLabel->setNumberOfLines(0);
  subtitleLabel->setFont(ui::Font::systemFont(13));
  subtitleLabel->textColor = subtleLabel();
  subtitleLabel->setNumberOfLines(1);
  subtitleLabel->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
  badgeLabel->setFont(ui::Font::systemFont(13, ui::FontWeight::medium));
  badgeLabel->textColor = subtleLabel();
  badgeLabel->setBackgroundColor(ui::Color::system(ui::SystemColor::systemGray).withAlphaComponent(0.25));
  badgeLabel->textAlignment = ui::TextAlignment::center;
  badgeLabel->setClipsToBounds(true);
  badgeLabel->layer().cornerRadius = 12;
  addSubview(bubbleView);
}

void CallCell::setCallGroups(std::vector<CallGroup> groups) {
  callGroups_ = std::move(groups);
  // All parts come out first and are added back as needed, so a badge from an earlier set of
  // several calls does not linger when only one remains.
  for (const auto& part : std::vector<std::shared_ptr<ui::View>>{iconView, titleLabel, subtitleLabel, badgeLabel}) {
    part->removeFromSuperview();
  }
  if (callGroups_.empty()) return;
  const bool single = callGroups_.size() == 1;
  titleLabel->setText(single ? "Video Call" : "Video Calls");
  subtitleLabel->setText(single ? texts.callSubtitle(callGroups_.front()) : texts.summarySubtitle(callGroups_));
  bubbleView->addSubview(iconView);
  bubbleView->addSubview(titleLabel);
  bubbleView->addSubview(subtitleLabel);
  if (!single) {
    badgeLabel->setText(std::to_string(callGroups_.size()));
    bubbleView->addSubview(badgeLabel);
  }
  setNeedsLayout();
}

// Measures the count in the regular weight, plus 12 of room. The minimum equals the badge height,
// so short counts give a circle: text 9 wide gives 21, raised to 24, while text 20 wide gives 32.
double CallCell::badgeWidth() const {
  ui::Label regular;
  regular.setFont(ui::Font::systemFont(13));
  regular.setText(badgeLabel->text());
  return std::max(lineWidth(regular) + 12, kBadgeHeight);
}

double CallCell::bubbleWidth(double offered) const {
  const double title = lineWidth(*titleLabel);
  const double subtitle = lineWidth(*subtitleLabel);
  const double row = callGroups_.size() > 1 ? title + 12 + badgeWidth() : title;
  // The wider of title row and subtitle decides, capped at the offer. A title of 90 with a badge
  // of 24 makes a row of 126; with a subtitle of 110 the bubble is 64 + 126 = 190, or 150 if only
  // 150 is offered.
  return std::min(offered, kHorizontalRoom + std::max({row, subtitle, 0.0}));
}

ui::Size CallCell::sizeThatFits(ui::Size size) const {
  if (callGroups_.empty()) return {0, 0};
  // A lone call without a length has a fixed height and skips text measuring.
  if (callGroups_.size() == 1 && !CallTexts::lengthMinutes(callGroups_.front())) return {size.width, 57};
  const double text = bubbleWidth(size.width) - kHorizontalRoom;
  const double subtitle = wrappedHeight(*subtitleLabel, text);
  if (callGroups_.size() == 1) return {size.width, wrappedHeight(*titleLabel, text) + 12 + 4 + subtitle + 12};
  // The title wraps in what the badge and its gap leave over, and the row is at least as tall as
  // the badge. A title 20 high and a subtitle 16 high give 24 + 12 + 4 + 16 + 12 = 68.
  const double title = std::max(kBadgeHeight, wrappedHeight(*titleLabel, text - 12 - badgeWidth()));
  return {size.width, title + 12 + 4 + subtitle + 12};
}

void CallCell::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  if (callGroups_.empty()) {
    // Without calls the bubble collapses to zero width at the right edge.
    bubbleView->setFrame({w, 0, 0, h});
    return;
  }
  const double bubble = bubbleWidth(w);
  bubbleView->setFrame({w - bubble, 0, bubble, h});
  const double textLeft = padding.left + kIconSide + 8;
  const double text = bubble - kHorizontalRoom;
  double titleHeight = 0;
  if (callGroups_.size() == 1) {
    titleHeight = wrappedHeight(*titleLabel, text);
    titleLabel->setFrame({textLeft, padding.top, text, titleHeight});
  } else {
    const double badge = badgeWidth();
    // The title takes only its natural width when it fits, so the badge follows 12 after the text
    // instead of sitting at the bubble's far edge.
    const double titleWidth = std::min(lineWidth(*titleLabel), text - 12 - badge);
    const double wrapped = wrappedHeight(*titleLabel, titleWidth);
    titleHeight = std::max(kBadgeHeight, wrapped);
    // Title and badge are each centred in the shared row: a title 20 high in a row of 24 moves
    // down by 2.
    titleLabel->setFrame({textLeft, padding.top + (titleHeight - wrapped) / 2, titleWidth, wrapped});
    badgeLabel->setFrame({textLeft + titleWidth + 12, padding.top + (titleHeight - kBadgeHeight) / 2, badge, kBadgeHeight});
  }
  // Centred on the title row rather than the whole bubble, so the icon stays beside the title
  // whatever the subtitle's height.
  iconView->setFrame({padding.left, padding.top + (titleHeight - kIconSide) / 2, kIconSide, kIconSide});
  const double subtitleHeight = std::ceil(subtitleLabel->sizeThatFits({1e6, 1e6}).height);
  subtitleLabel->setFrame({textLeft, padding.top + titleHeight + 4, text, subtitleHeight});
}

// Returning null for every point keeps the cell and its subviews out of touch handling.
ui::View* CallCell::hitTest(ui::Point) { return nullptr; }

}  // namespace zorb::conversation
