/*
 * Keeps both icons in the same spot and swaps them by opacity and scale, while the label changes
 * its text. `handleTap` shows the confirmation at once and posts the way back on the window's
 * timeline; both directions go through `resize`, which measures the label again and shifts the
 * control.
 */
#include "app/markdown/content/copy_button_view.h"

#include "app/markdown/content/content_colors.h"
#include "platform/ui/core/affine_transform.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

namespace {

std::shared_ptr<ui::ImageView> icon(const std::string& symbol) {
  const double size = ui::Font::preferred(ui::TextStyle::caption1).pointSize();
  auto view = std::make_shared<ui::ImageView>(ui::Image::systemNamed(symbol, size));
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  view->setTintColor(content_colors::label());
  // A symbol without an image still gets a 16 by 16 box, so `place` has a width to work with.
  const ui::Size s = view->image() ? view->image()->size() : ui::Size{16, 16};
  view->setBounds({0, 0, s.width, s.height});
  return view;
}

}  // namespace

CopyButtonView::CopyButtonView()
    : clipboardImageView_(icon("doc.on.clipboard")), checkmarkImageView_(icon("checkmark")), label_(std::make_shared<ui::Label>()) {
  label_->setFont(ui::Font::preferred(ui::TextStyle::caption1));
  label_->setText("Copy");
  checkmarkImageView_->setAlpha(0);
  checkmarkImageView_->setTransform(ui::AffineTransform::scale(0.8, 0.8));
  addSubview(clipboardImageView_);
  addSubview(checkmarkImageView_);
  addSubview(label_);
  // Runs after the icons and the label's text and font are set, because the control's size is
  // computed from them.
  sizeToFitLabel();
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::ended) handleTap();
  });
  addGestureRecognizer(tap);
}

void CopyButtonView::place() {
  const double checkWidth = checkmarkImageView_->bounds().width();
  const double h = bounds().height();
  clipboardImageView_->setCenter({checkWidth / 2, h / 2});
  checkmarkImageView_->setCenter({checkWidth / 2, h / 2});
  const ui::Size l = label_->bounds().size;
  // The icon column is as wide as the checkmark: with a checkmark 14 wide and a label 30 wide, the
  // label's centre is at 14 + 8 + 15 = 37.
  label_->setCenter({checkWidth + kSpacing + l.width / 2, h / 2});
}

void CopyButtonView::sizeToFitLabel() {
  const ui::Size l = label_->sizeThatFits({0, 0});
  label_->setBounds({0, 0, l.width, l.height});
  setBounds({0, 0, checkmarkImageView_->bounds().width() + kSpacing + l.width, l.height});
  // `place` reads the label's bounds and the control's height, so both are set before it.
  place();
}

void CopyButtonView::resize() {
  // Keep the right edge where it is.
  const double oldWidth = bounds().width();
  sizeToFitLabel();
  const ui::Point c = center();
  // Moves the centre by half the change in width. Growing from 50 to 64 around x = 100 moves it to
  // 93, and the right edge stays at 125.
  setCenter({c.x + (oldWidth - bounds().width()) / 2, c.y});
}

void CopyButtonView::handleTap() {
  if (didPress) didPress();
  // Each tap takes a new number and its reset carries a copy. With taps at 0 s and 1.5 s, the
  // reset at 2 s holds an old number and returns, and the one at 3.5 s restores "Copy".
  const unsigned long tap = ++tapID_;
  label_->setText("Copied!");
  resize();
  clipboardImageView_->setAlpha(0);
  clipboardImageView_->setTransform(ui::AffineTransform::scale(0.8, 0.8));
  checkmarkImageView_->setAlpha(1);
  checkmarkImageView_->setTransform(ui::AffineTransform::identity());
  // Without a window there is no timeline to post on, so no reset is scheduled for this tap.
  if (!window()) return;
  std::weak_ptr<CopyButtonView> weak = std::static_pointer_cast<CopyButtonView>(sharedSelf());
  window()->timeline().post(kResetDelay, [weak, tap] {
    auto self = weak.lock();
    if (!self || self->tapID_ != tap) return;
    self->label_->setText("Copy");
    self->resize();
    self->checkmarkImageView_->setAlpha(0);
    self->checkmarkImageView_->setTransform(ui::AffineTransform::scale(0.8, 0.8));
    self->clipboardImageView_->setAlpha(1);
    self->clipboardImageView_->setTransform(ui::AffineTransform::identity());
  });
}

}  // namespace zorb::markdown
