// The reply's social-network answer cards, the posts and users cards, and
// the plain post and user tiles they are made of. The app registers the two
// cards with the card library, whose dispatcher draws every card of a reply.
//
// Each card is a horizontally scrolling row of 280-point tiles in list
// order. Tapping a user opens the social network's app for the user when it
// is installed, else the web profile; user names are percent-encoded into
// both links, and a link that cannot be formed opens nothing.
//
// Nodes are built on the main loop.
//
//   CardActions actions{.openURL = open, .canOpenURL = canOpen, .webOrigin = "https://vane.example"};
//   ui::Node node = VaneUsersCardView(users, actions);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "app/models/vane_users_card.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct CardActions {
  std::function<void(const std::string& url)> openURL;
  std::function<bool(const std::string& url)> canOpenURL;
  std::string webOrigin;
};

// The tiles a card is made of. The sources views above this layer draw the
// full ones (avatar, banner, badges, pictures loaded); an absent builder
// takes the plain tile below.
struct SocialTileViews {
  // A post's tile, given the post, its line limit and its paddings.
  std::function<ui::Node(const models::Post&, int contentLineLimit, double verticalPadding, double horizontalPadding)>
      post;
  // A user's tile, given the user, the banner's height and the avatar's size.
  std::function<ui::Node(const models::VaneUser&, double bannerHeight, double avatarSize)> user;
};

ui::Node VanePostsCardView(const models::VanePostsCard& card, const SocialTileViews& tiles = {});
ui::Node VaneUsersCardView(const models::VaneUsersCard& card, const CardActions& actions,
                           const SocialTileViews& tiles = {});
// The plain tiles: author, name and text up to `lineLimit` lines; a banner
// and avatar placeholder and names.
ui::Node PostView(const models::Post& post, int contentLineLimit, double verticalPadding, double horizontalPadding);
ui::Node VaneUserView(const models::VaneUser& user, double bannerHeight, double avatarSize);

// What a tap on a user opens: the app link when the app can open it, else
// the web profile; none when neither can be formed.
std::optional<std::string> userProfileLink(const models::VaneUser& user, const CardActions& actions);

}  // namespace zorb::markdown
