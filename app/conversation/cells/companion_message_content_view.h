// CompanionMessageContentView: the body of a companion's reply: the
// companion's round 32-point picture at the top left and the rendered reply
// 12 points to its right. It is at least as tall as the picture.
//
// Main loop only.
//
//   auto body = std::make_shared<CompanionMessageContentView>(markdownView);
//   body->imageView->setImage(ui::Image::named(companionImageName, {32, 32}));
#pragma once

#include <memory>

#include "app/markdown/content/markdown_content_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class CompanionMessageContentView : public ui::View {
 public:
  explicit CompanionMessageContentView(std::shared_ptr<markdown::MarkdownContentView> textView);
  std::string className() const override { return "CompanionMessageContentView"; }

  static constexpr double kPictureSize = 32;
  static constexpr double kSpacing = 12;

  const std::shared_ptr<markdown::MarkdownContentView> textView;
  const std::shared_ptr<ui::ImageView> imageView;

  // The text's fitted size 44 points narrower, plus 44; at least 32 high.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
};

}  // namespace zorb::conversation
