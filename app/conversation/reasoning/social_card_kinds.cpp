/*
 * Builds the descriptors for the two social-network card kinds. Each takes its type string and
 * date rule from the built-in card table and adds a view function that reads the typed payload and
 * hands it to the markdown layer's card, drawn with the shared tiles.
 */
#include "app/conversation/reasoning/social_card_kinds.h"

#include <memory>

#include "app/cards/zorb_card_kind.h"
#include "app/conversation/reasoning/source_rows.h"
#include "app/conversation/reasoning/vane_user_view.h"
#include "app/markdown/content/social_network_cards.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_users_card.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

namespace {

// Each tile builds a temporary view and returns only its node, so the bodies must copy what they
// need later.
markdown::SocialTileViews tiles() {
  return {.post = [](const models::Post& post, int lines, double vertical, double horizontal) {
            return PostView{post, lines, vertical, horizontal}.body();
          },
          .user = [](const models::VaneUser& user, double banner, double avatar) {
            return VaneUserView{user, banner, avatar}.body();
          }};
}

// A built-in kind's descriptor: its type string and date rule from the
// card table, its payload's coder the built-in table's.
cards::CardKind builtInKind(cards::ZorbCardKind kind, cards::CardViewBuilder view) {
  const cards::ZorbCardKindInfo& info = cards::zorbCardKindInfo(kind);
  return {.typeString = std::string(info.typeString), .dates = info.dates, .view = std::move(view)};
}

}  // namespace

cards::CardKind vanePostsCardKind() {
  return builtInKind(cards::ZorbCardKind::vanePostsCard, [](const models::ZorbCard& card) {
    const auto* posts = card.payloadAs<models::VanePostsCard>();
    // A card whose payload is of another type draws nothing.
    return posts ? markdown::VanePostsCardView(*posts, tiles()) : ui::nodes::EmptyNode();
  });
}

cards::CardKind vaneUsersCardKind() {
  return builtInKind(cards::ZorbCardKind::vaneUsersCard, [](const models::ZorbCard& card) {
    const auto* users = card.payloadAs<models::VaneUsersCard>();
    if (!users) return ui::nodes::EmptyNode();
    // The component delays building until a context exists, since the actions come from the
    // environment. The users are copied because the pointer leads into the card, which may be gone
    // by then.
    return ui::nodes::Component([users = *users](ui::BuildContext& ctx) {
      std::shared_ptr<markdown::CardActions> actions = ctx.environmentObject<markdown::CardActions>();
      return markdown::VaneUsersCardView(users, actions ? *actions : markdown::CardActions{}, tiles());
    });
  });
}

}  // namespace zorb::conversation
