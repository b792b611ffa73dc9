/*
 * Shows either a file type's icon alone or a warning symbol with an error's message. Both public
 * constructors delegate to the private setup, then add the subviews they need. layoutSubviews
 * picks the arrangement by whether the label has text, and relies on the image bounds set during
 * construction.
 */
#include "app/conversation/cells/attachments/user_attachment_error_view.h"

#include <algorithm>

#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"

namespace zorb::conversation {

namespace {

// The title-2 point size the icons are drawn at.
double title2PointSize() { return ui::Font::preferred(ui::TextStyle::title2).pointSize(); }

}  // namespace

// Creates and styles both views but adds neither, so the delegating constructors decide what is
// shown.
UserAttachmentErrorView::UserAttachmentErrorView()
    : imageView(std::make_shared<ui::ImageView>()), label(std::make_shared<ui::Label>()) {
  imageView->setContentMode(ui::ContentMode::scaleAspectFit);
  label->setFont(ui::Font::preferred(ui::TextStyle::caption2));
  label->setNumberOfLines(4);
  label->textAlignment = ui::TextAlignment::center;
  label->textColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75);
}

UserAttachmentErrorView::UserAttachmentErrorView(const models::FileMimeType& type) : UserAttachmentErrorView() {
  using K = models::FileMimeType::Kind;
  const bool picture = type.kind() == K::image_png || type.kind() == K::image_jpg;
  const double side = title2PointSize();
  imageView->setImage(ui::Image::named(picture ? "zorb-image" : "zorb-file", {side, side}));
  // layoutSubviews reads this size back and only moves the centre, so the bounds must be set here.
  imageView->setBounds({0, 0, side, side});
  addSubview(imageView);
}

UserAttachmentErrorView::UserAttachmentErrorView(const Error& error) : UserAttachmentErrorView() {
  const ui::Image symbol = ui::Image::systemNamed("exclamationmark.triangle", title2PointSize());
  imageView->setImage(symbol);
  // Uses the symbol's own size, which need not be square.
  imageView->setBounds({0, 0, symbol.size().width, symbol.size().height});
  addSubview(imageView);
  label->setText(error.message());
  addSubview(label);
}

void UserAttachmentErrorView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  const ui::Size image = imageView->bounds().size;
  // Covers the file type form, whose label is never filled, and an error with an empty message.
  if (label->text().empty()) {
    imageView->setCenter({w / 2, h / 2});
    return;
  }
  const ui::Size text = label->sizeThatFits({w - padding.left - padding.right, 0});
  const double labelWidth = std::min(text.width, w - padding.left - padding.right);
  // Half the height left over by icon, spacing and text. If they take 60 of 100, top is 20, and an
  // icon 20 high is centred at 30. When they need more than the view has, top turns negative.
  const double top = (h - (image.height + kSpacing + text.height)) / 2;
  imageView->setCenter({w / 2, top + image.height / 2});
  label->setFrame({(w - labelWidth) / 2, top + image.height + kSpacing + text.height / 2, labelWidth, text.height});
}

}  // namespace zorb::conversation
