// The reply's social-network card kinds, "vane_posts_card" and
// "vane_users_card": their payloads are the card library's built-in ones;
// they show as the markdown layer's posts and users cards, made of the
// sources views' tiles, which load the avatars, banners and badges. A tap
// on a user opens what the markdown::CardActions in the card's environment
// open (nothing when the app provides none).
//
//   cards::registerCardKind(conversation::vanePostsCardKind());
//   cards::registerCardKind(conversation::vaneUsersCardKind());
//   views->provide(std::make_shared<markdown::CardActions>(actions));
#pragma once

#include "app/cards/card_kind.h"

namespace zorb::conversation {

cards::CardKind vanePostsCardKind();
cards::CardKind vaneUsersCardKind();

}  // namespace zorb::conversation
