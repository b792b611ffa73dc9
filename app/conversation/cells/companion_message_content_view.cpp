#include "app/conversation/cells/companion_message_content_view.h"

#include <algorithm>

namespace zorb::conversation {

CompanionMessageContentView::CompanionMessageContentView(std::shared_ptr<markdown::MarkdownContentView> text)
    : textView(std::move(text)), imageView(std::make_shared<ui::ImageView>()) {
  imageView->layer().cornerRadius = kPictureSize / 2;
  imageView->setClipsToBounds(true);
  imageView->setContentMode(ui::ContentMode::scaleAspectFill);
  addSubview(imageView);
  addSubview(textView);
}

ui::Size CompanionMessageContentView::sizeThatFits(ui::Size size) const {
  const ui::Size text = textView->sizeThatFits({size.width - kPictureSize - kSpacing, size.height});
  return {text.width + kPictureSize + kSpacing, text.height > kPictureSize ? text.height : kPictureSize};
}

void CompanionMessageContentView::layoutSubviews() {
  View::layoutSubviews();
  const double inset = kPictureSize + kSpacing;
  imageView->setFrame({0, 0, kPictureSize, kPictureSize});
  const double width = std::max(0.0, bounds().width() - inset);
  textView->setFrame({inset, 0, width, textView->sizeThatFits({width, 0}).height});
}

}  // namespace zorb::conversation
