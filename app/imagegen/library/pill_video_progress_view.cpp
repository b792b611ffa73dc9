/*
 * Switches one button between an icon, an icon with text and a running percentage. Two plain
 * flags, isLoading and isShowingMakeVideoLabel, pick the face; updateContentVisibility,
 * sizeThatFits and layoutSubviews each read them afresh, so a changed flag shows only after the
 * visibility update and a new layout. A new progress value goes through setProgress to the
 * count-up, whose callback writes the label and has the view two levels up lay out again. The
 * icon, the text label and the blur are made by their accessors when first asked for.
 */
#include "app/imagegen/library/pill_video_progress_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/font.h"

namespace zorb::imagegen {

namespace {
ui::Font pillFont() { return ui::Font::systemFont(15, ui::FontWeight::semibold); }
}  // namespace

PillVideoProgressView::PillVideoProgressView(ui::Timeline& timeline)
    : label_(std::make_shared<ui::Label>()), countUp_(timeline, [this](const std::string& text) {
        label_->setText(text);
        // The tile's owner lays out again as the text changes width.
        if (auto* parent = superview(); parent && parent->superview()) parent->superview()->layoutIfNeeded();
      }) {
  // The percentage counts on the clock only while it can be seen: a pill
  // faded out as its video is done asks for no frames.
  countUp_.runWhileSeen(label_);
  setBackgroundColor(ui::Color::clear());
  // Set by hand to match the count's own starting text, since the count calls back only once it is
  // started or stopped.
  label_->setText("0%");
  label_->textColor = ui::Color::white();
  label_->setFont(pillFont());
  label_->textAlignment = ui::TextAlignment::center;
  addSubview(label_);
  addSubview(border_.view());
  // Both flags are still false here, so this makes the blur and the icon and hides the percentage.
  updateContentVisibility();
}

const std::shared_ptr<ui::ImageView>& PillVideoProgressView::iconView() {
  if (!iconView_) {
    iconView_ = std::make_shared<ui::ImageView>(ui::Image::named("zorb-play", {kIconSize, kIconSize}));
    iconView_->setTintColor(ui::Color::white());
    iconView_->setContentMode(ui::ContentMode::scaleAspectFit);
    iconView_->setUserInteractionEnabled(false);
    addSubview(iconView_);
  }
  return iconView_;
}

// A call adds the label to the pill, and from then on hasMakeVideoLabel is true. Its text is left
// to the owner.
const std::shared_ptr<ui::Label>& PillVideoProgressView::makeVideoLabel() {
  if (!makeVideoLabel_) {
    makeVideoLabel_ = std::make_shared<ui::Label>();
    makeVideoLabel_->textColor = ui::Color::white();
    makeVideoLabel_->setFont(pillFont());
    makeVideoLabel_->textAlignment = ui::TextAlignment::left;
    addSubview(makeVideoLabel_);
  }
  return makeVideoLabel_;
}

const std::shared_ptr<appui::CustomBlurEffectView>& PillVideoProgressView::blurEffectView() {
  if (!blur_) {
    blur_ = std::make_shared<appui::CustomBlurEffectView>(ui::Color::black(), 8, 0.1);
    blur_->setUserInteractionEnabled(false);
    blur_->layer().cornerRadius = kCornerRadius;
    blur_->setClipsToBounds(true);
    // Index 0 puts the blur behind the label and the border, which were added before it.
    insertSubview(blur_, 0);
  }
  return blur_;
}

// The loading branch tests the pointers instead of calling the accessors, so it makes no views.
// The text shown here may be hidden again by the next layoutSubviews if the pill is too narrow for
// it.
void PillVideoProgressView::updateContentVisibility() {
  if (isLoading) {
    label_->setHidden(false);
    if (iconView_) iconView_->setHidden(true);
    if (makeVideoLabel_) makeVideoLabel_->setHidden(true);
    return;
  }
  label_->setHidden(true);
  blurEffectView()->setAlpha(1);
  iconView()->setHidden(false);
  if (isShowingMakeVideoLabel) {
    makeVideoLabel()->setHidden(false);
  } else if (makeVideoLabel_) {
    makeVideoLabel_->setHidden(true);
  }
}

void PillVideoProgressView::setProgress(double progress) {
  const double old = progress_;
  progress_ = progress;
  // The untruncated values are compared. Going from 0 to 40 shows 40 at once, 40 again returns
  // here, and 55.9 then counts toward 55. A repeated 0 still goes through, as an immediate
  // request.
  if (old != 0 && progress == old) return;
  countUp_.start(static_cast<int>(std::trunc(progress)), old == 0);
}

// Reads makeVideoLabel_ unchecked, so callers test it first. A text 60.2 wide is rounded up to 61
// and gives 61 + 20 + 19 + 8 = 108.
double PillVideoProgressView::textFaceWidth() const {
  const double text = std::ceil(makeVideoLabel_->intrinsicContentSize().width);
  return text + kHorizontalPadding * 2 + kIconSize + kIconTextSpacing;
}

ui::Size PillVideoProgressView::sizeThatFits(ui::Size size) const {
  if (isLoading) return {60, kFixedHeight};
  if (!isShowingMakeVideoLabel || !makeVideoLabel_) return {kFixedHeight, kFixedHeight};
  const double width = textFaceWidth();
  // A width of 0 means no limit, which is how intrinsicContentSize asks. With a text face of 108,
  // an offer of 100 gives 34 by 34 and an offer of 108 gives the full face.
  if (size.width > 0 && width > size.width) return {kFixedHeight, kFixedHeight};
  return {width, kFixedHeight};
}

void PillVideoProgressView::layoutSubviews() {
  ZBButton::layoutSubviews();
  const ui::Rect b = bounds();
  if (blur_) blur_->setFrame(b);
  border_.view()->setFrame(b);
  {
    // The outline: a rounded rectangle of radius 16 over the bounds.
    auto background = ui::View::make(b);
    // This view is never added to the pill; it only carries the bounds and the radius to the
    // border.
    background->layer().cornerRadius = kCornerRadius;
    border_.follow(*background);
  }
  if (isLoading) {
    // At the loading size of 60 by 34 the label gets 40 by 22.
    label_->setFrame({kHorizontalPadding, kVerticalPadding, b.width() - 2 * kHorizontalPadding,
                      b.height() - 2 * kVerticalPadding});
    return;
  }
  if (makeVideoLabel_ && iconView_ && isShowingMakeVideoLabel) {
    // Too narrow for the whole text: the icon face, the text hidden rather
    // than spilling past the pill's edge.
    const bool fits = b.width() + 0.5 >= textFaceWidth();
    // The half point of slack absorbs rounding: for a face of 108, a pill 107.6 wide still fits
    // and one 107.4 wide does not. Setting the flag both ways brings the text back when the pill
    // widens.
    makeVideoLabel_->setHidden(!fits);
    if (fits) {
      const ui::Size s = makeVideoLabel_->sizeThatFits({1e9, b.height()});
      // Centres icon and text as one group, but never closer to the left edge than the padding:
      // 107.6 wide with a text of 61 would give 9.8, so 10 is used.
      const double left = std::max((b.width() - (s.width + kIconSize + kIconTextSpacing)) / 2, kHorizontalPadding);
      iconView_->setFrame({left, (b.height() - kIconSize) / 2, kIconSize, kIconSize});
      makeVideoLabel_->setFrame({left + kIconSize + kIconTextSpacing, (b.height() - s.height) / 2, s.width, s.height});
      return;
    }
  }
  // Reached by the plain icon face and by a text face that did not fit; at 34 wide the icon starts
  // at 7.5.
  if (iconView_) iconView_->setFrame({(b.width() - kIconSize) / 2, (b.height() - kIconSize) / 2, kIconSize, kIconSize});
}

void PillVideoProgressView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ZBButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
}

}  // namespace zorb::imagegen
