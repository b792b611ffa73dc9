// RateLimitView: the "Message limit reached" box of a reply the server
// refused because the user reached the message limit: a warning sign, the
// headline and a line that asks an anonymous user to sign in and tells a
// signed-in one to wait. The line is chosen at creation and does not
// follow later sign-in changes.
//
// Main loop only.
//
//   auto box = std::make_shared<RateLimitView>(session->credentials.value());
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/session/credentials.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class RateLimitView : public ui::View {
 public:
  // `credentials`: the session's credentials at creation.
  explicit RateLimitView(const std::optional<session::Credentials>& credentials);
  std::string className() const override { return "RateLimitView"; }

  static constexpr const char* kTitle = "Message limit reached";
  static constexpr const char* kSignInLine = "Please sign in to continue messaging.";
  static constexpr const char* kWaitLine = "Please try again in an hour.";

  const ui::EdgeInsets contentInsets{16, 12, 16, 12};
  const std::shared_ptr<ui::View> contentView;
  const std::shared_ptr<ui::ImageView> exclamationMark;
  const std::shared_ptr<ui::Label> titleLabel;
  const std::shared_ptr<ui::Label> subtitleLabel;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
};

}  // namespace zorb::conversation
