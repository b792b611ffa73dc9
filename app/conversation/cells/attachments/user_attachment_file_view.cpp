/*
 * Builds a thumbnail card with a type badge and fetches the thumbnail once. The constructor wires
 * the views and measures the badge, so the card has something to show before a thumbnail exists.
 * Entering a window triggers the request, because both the display scale and the timeline used for
 * the answer depend on it. The answer is posted to that timeline before it touches the image view
 * or the log.
 */
#include "app/conversation/cells/attachments/user_attachment_file_view.h"

#include "app/conversation/cells/attachments/file_type_display_name.h"
#include "app/telemetry/app_log.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/render/thumbnail_generator.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

UserAttachmentFileView::UserAttachmentFileView(std::filesystem::path file, const models::FileMimeType& type)
    : url(std::move(file)),
      imageView(std::make_shared<ui::ImageView>()),
      label(std::make_shared<ui::Label>()),
      labelPlatter(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::regular)) {
  imageView->setContentMode(ui::ContentMode::scaleAspectFit);
  imageView->layer().shadowRadius = 10;
  imageView->layer().shadowOpacity = 0.15;
  imageView->layer().shadowOffset = {0, 5};
  label->setFont(ui::Font::preferred(ui::TextStyle::caption2));
  label->setText(fileTypeDisplayName(type));
  labelPlatter->contentView().addSubview(label);
  labelPlatter->setClipsToBounds(true);
  // Measures once here so the badge has a size before the first layout pass.
  sizeBadge();
  addSubview(imageView);
  addSubview(labelPlatter);
}

void UserAttachmentFileView::sizeBadge() {
  // Against an open proposal: the current bounds would cut a wider text.
  const ui::Size text = label->sizeThatFits({1e6, 1e6});
  label->setBounds({0, 0, text.width, text.height});
  labelPlatter->setBounds({0, 0, text.width + labelPadding.left + labelPadding.right,
                           text.height + labelPadding.top + labelPadding.bottom});
  // Radius and label centre are read from the platter's bounds, so those must be set first. A
  // platter 21 high gets a radius of 10.5.
  labelPlatter->layer().cornerRadius = labelPlatter->bounds().height() / 2;
  label->setCenter({labelPlatter->bounds().width() / 2, labelPlatter->bounds().height() / 2});
}

void UserAttachmentFileView::didMoveToWindow() {
  View::didMoveToWindow();
  if (window() && !requested_) generateThumbnail();
}

void UserAttachmentFileView::generateThumbnail() {
  auto generator = ui::ThumbnailGenerator::shared();
  ui::Window* w = window();
  if (!generator || !w) return;
  // Set only once a generator and a window are at hand, so an attempt that lacked either can be
  // repeated on the next window entry.
  requested_ = true;
  ui::Timeline* timeline = &w->timeline();
  // A display scale that is zero or negative falls back to 1.
  const double scale = traitCollection().displayScale > 0 ? traitCollection().displayScale : 1;
  // The generator keeps the card until it has answered.
  auto self = std::static_pointer_cast<UserAttachmentFileView>(sharedSelf());
  generator->generateRepresentations(
      {url, {kThumbnailSide, kThumbnailSide}, scale},
      [self, timeline](std::optional<ui::Image> image, std::optional<Error> error) {
        timeline->post(0, [self, timeline, image, error] {
          if (image) {
            timeline->post(0, [self, image] { self->imageView->setImage(image); });
          } else if (error) {
            telemetry::logMessage("Thumbnail error: " + error->describe(), telemetry::LogLevel::warning);
          }
        });
      });
}

void UserAttachmentFileView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // On a tile 160 wide the image gets 160 - 12 - 12 = 136.
  imageView->setBounds({0, 0, w - padding.left - padding.right, h - padding.top - padding.bottom});
  imageView->setCenter({w / 2, h / 2});
  sizeBadge();  // with the window's fonts, which may differ from the first measure
  const ui::Size platter = labelPlatter->bounds().size;
  // With a tile 100 high and a platter 21 high, the centre lies at 100 - 5 - 10.5 = 84.5, leaving
  // 5 below.
  labelPlatter->setCenter({w / 2, h - kBottomPadding - platter.height / 2});
}

}  // namespace zorb::conversation
