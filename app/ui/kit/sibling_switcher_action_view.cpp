#include "app/ui/kit/sibling_switcher_action_view.h"

#include <algorithm>

#include "platform/ui/core/font_weight.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/system_color.h"

namespace zorb::appui {

namespace {

std::shared_ptr<ZBButton> chevron(const std::string& symbol, ui::EdgeInsets insets) {
  auto b = std::make_shared<ZBButton>();
  b->setImage(ui::Image::systemNamed(symbol, 16)
                  .withSymbolWeight(ui::FontWeight::medium)
                  .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
  b->contentEdgeInsets = insets;
  b->setTintColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75));
  b->setBounds({0, 0, 38, 30});
  return b;
}

}  // namespace

SiblingSwitcherActionView::SiblingSwitcherActionView(int siblings, int currentIndex)
    : siblings_(siblings),
      currentIndex_(currentIndex),
      label_(std::make_shared<ui::Label>()),
      forwardButton_(chevron("chevron.right", {0, 8, 0, 0})),
      backwardButton_(chevron("chevron.left", {0, 0, 0, 8})) {
  label_->setFont(ui::Font::custom("ModernGothicMonoTrial-Regular", 17));
  label_->textColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75);
  addSubview(label_);
  addSubview(backwardButton_);
  addSubview(forwardButton_);
  showState();
}

void SiblingSwitcherActionView::didMoveToSuperview() {
  // The buttons name the view as their target, which needs the view's own
  // shared pointer: registered once it exists in a tree.
  if (targetsAdded_) return;
  targetsAdded_ = true;
  backwardButton_->addTarget(sharedSelf(), "pressedBackwardButton",
                             [](ui::View& v, ZBButton&) {
                               static_cast<SiblingSwitcherActionView&>(v).pressedBackwardButton();
                             },
                             ui::ControlEvent::touchUpInside);
  forwardButton_->addTarget(sharedSelf(), "pressedForwardButton",
                            [](ui::View& v, ZBButton&) {
                              static_cast<SiblingSwitcherActionView&>(v).pressedForwardButton();
                            },
                            ui::ControlEvent::touchUpInside);
}

ui::Size SiblingSwitcherActionView::counterSize() const { return label_->sizeThatFits({1e6, 1e6}); }

void SiblingSwitcherActionView::update(int siblings, int currentIndex) {
  siblings_ = siblings;
  currentIndex_ = currentIndex;
  showState();
}

void SiblingSwitcherActionView::showState() {
  label_->setText(std::to_string(currentIndex_ + 1) + "/" + std::to_string(siblings_));
  // Measured against an open proposal: the current bounds would cut the
  // wider counter of a grown number.
  const ui::Size text = counterSize();
  label_->setBounds({0, 0, text.width, text.height});
  const bool backwardEnabled = currentIndex_ + 1 > 1;
  const bool forwardEnabled = currentIndex_ + 1 < siblings_;
  backwardButton_->setEnabled(backwardEnabled);
  backwardButton_->setAlpha(backwardEnabled ? 1 : 0.5);
  forwardButton_->setEnabled(forwardEnabled);
  forwardButton_->setAlpha(forwardEnabled ? 1 : 0.5);
}

void SiblingSwitcherActionView::layoutSubviews() {
  View::layoutSubviews();
  const double midY = bounds().height() / 2;
  const ui::Size back = backwardButton_->bounds().size;
  const ui::Size text = counterSize();
  const ui::Size fwd = forwardButton_->bounds().size;
  backwardButton_->setFrame({0, midY - back.height / 2, back.width, back.height});
  label_->setFrame({back.width, midY - text.height / 2, text.width, text.height});
  forwardButton_->setFrame({back.width + text.width, midY - fwd.height / 2, fwd.width, fwd.height});
}

ui::Size SiblingSwitcherActionView::sizeThatFits(ui::Size) const {
  const ui::Size text = counterSize();
  // As high as the chevrons' buttons, which are taller than the counter:
  // a touch reaches a button only inside the row, and a row the counter's
  // height left bands of each button above and below it that took none.
  const double height =
      std::max({text.height, forwardButton_->bounds().height(), backwardButton_->bounds().height()});
  return {forwardButton_->bounds().width() + text.width + backwardButton_->bounds().width(), height};
}

void SiblingSwitcherActionView::pressedForwardButton() {
  if (forward) forward();
}

void SiblingSwitcherActionView::pressedBackwardButton() {
  if (backward) backward();
}

}  // namespace zorb::appui
