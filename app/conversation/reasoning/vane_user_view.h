// VaneUserView: one social-network user as a profile card: a banner with
// the avatar hanging over its lower edge (20 points in, 30 down), then the
// display name with the verification badge (by `verified_type` alone) and
// the affiliation badge, and "@" with the user name. A business user's
// avatar is a rounded square, everyone else's a circle.
//
// Pictures load through the image pipeline of the environment; while one is
// not there nothing is drawn in its place (the banner's faint fill stays).
// The badge addresses come from PlumbexServices.
//
// Declarative node; built and evaluated on the main loop.
//
//   Node card = VaneUserView{user}.body().frame(240, std::nullopt);
#pragma once

#include <optional>
#include <string>

#include "app/models/vane_user.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

struct PlumbexServices;

struct VaneUserView {
  models::VaneUser vaneUser;
  double bannerHeight = 80;
  double avatarSize = 64;

  // The avatar address without any "_normal"; none without a picture.
  static std::optional<std::string> avatarAddress(const models::VaneUser& user);
  // The verification badge's address for the user, from the settings.
  static std::optional<std::string> verifiedBadgeAddress(const models::VaneUser& user, const PlumbexServices& services);

  ui::Node body() const;
};

}  // namespace zorb::conversation
