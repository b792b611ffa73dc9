// ErrorView: the box of a failed reply (and of the image feed's and media
// viewer's failures): a centred column of an optional warning icon, an
// optional headline, an optional action button and an optional dimmed
// explanatory line below the button.
//
// - With an error text and a button: icon, headline ("An error occurred",
//   or the text itself when `showsErrorAsTitle`), button.
// - With an error text and `showsErrorAsTitle` false: the explanatory line.
// - With only a button: the button alone, at the left edge.
// Content is fixed at creation; owners rebuild the view when it changes,
// though they may retitle the labels or replace the button's action.
//
// Main loop only. Measured with sizeThatFits and laid out by frames.
//
//   ErrorView box(std::nullopt, ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise", true, retry}, false);
//   box.sizeThatFits({358, 0}).height;  // 16 + button + 16
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class RetryButton;

class ErrorView : public ui::View {
 public:
  struct ButtonConfiguration {
    std::string title;
    // A system symbol left of the title; none: no icon.
    std::optional<std::string> icon;
    // The blue variant.
    bool isBigRetryButton = false;
    // Runs on every tap.
    std::function<void()> action;
  };

  ErrorView(std::optional<std::string> error, std::optional<ButtonConfiguration> buttonConfiguration,
            bool showsErrorAsTitle);
  std::string className() const override { return "ErrorView"; }

  const std::optional<std::string> error;
  const std::optional<ButtonConfiguration> buttonConfiguration;
  const std::shared_ptr<ui::Label>& errorOccurredLabel() const { return errorOccurredLabel_; }
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<RetryButton>& retryButton() const { return retryButton_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> errorOccurredLabel_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::shared_ptr<RetryButton> retryButton_;
  std::shared_ptr<ui::ImageView> iconView_;
};

}  // namespace zorb::conversation
