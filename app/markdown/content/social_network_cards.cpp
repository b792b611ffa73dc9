/*
 * Builds declarative nodes for rows of post and user tiles. Each card turns its list into tiles,
 * drawn by the caller's builder when one is given and by the plain view here otherwise, with the
 * same sizes passed to either, and hands them to `tileRow` to scroll. A tap on a user asks
 * `userProfileLink` for the link at that moment and passes it to the `openURL` callback. A card
 * whose list is absent gives an empty row.
 */
#include "app/markdown/content/social_network_cards.h"

#include "app/markdown/content/content_colors.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using namespace ui::nodes;

namespace {

ui::Node tileRow(std::vector<ui::Node> tiles) {
  return ScrollView(ui::ScrollAxis::horizontal,
                    HStack({.alignment = ui::VerticalAlignment::top}, std::move(tiles)).padding(ui::Edge::horizontal, 12),
                    false);
}

}  // namespace

ui::Node PostView(const models::Post& post, int contentLineLimit, double verticalPadding, double horizontalPadding) {
  const ui::Color secondary = content_colors::secondaryText();
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                {HStack({.spacing = 4}, {Text(post.name).font(ui::Font::preferred(ui::TextStyle::subheadline).bold()),
                                         Text("@" + post.username).foregroundColor(secondary).lineLimit(1)}),
                 Text(post.text).lineLimit(contentLineLimit)})
      .padding(ui::EdgeInsets{verticalPadding, horizontalPadding, verticalPadding, horizontalPadding});
}

// The banner has no side padding and no width of its own, so it spans the tile, while the avatar
// and names are inset by 12.
ui::Node VaneUserView(const models::VaneUser& user, double bannerHeight, double avatarSize) {
  const ui::Color fill = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.08);
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                {Rectangle().fill(fill).frame(std::nullopt, bannerHeight),
                 Circle().fill(fill.withAlphaComponent(0.2)).frame(avatarSize, avatarSize).padding(ui::Edge::leading, 12),
                 Text(user.name).font(ui::Font::preferred(ui::TextStyle::headline)).padding(ui::Edge::horizontal, 12),
                 Text("@" + user.username)
                     .foregroundColor(content_colors::secondaryText())
                     .padding(ui::EdgeInsets{0, 12, 12, 12})});
}

ui::Node VanePostsCardView(const models::VanePostsCard& card, const SocialTileViews& views) {
  std::vector<ui::Node> tiles;
  const ui::Color dark = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.08);
  const ui::Color background = ui::Color::dynamic(ui::Color::system(ui::SystemColor::systemBackground).resolved({}), dark);
  for (const models::Post& post : card.posts.value_or(std::vector<models::Post>{})) {
    ui::Node tile = views.post ? views.post(post, 4, 10, 12) : PostView(post, 4, 10, 12);
    // `fixedSize` keeps the tile at its own height and the Spacer takes what is left, so the
    // background and rounded corners also cover the space under a short post.
    tiles.push_back(VStack({std::move(tile).frame(280, std::nullopt).fixedSize(), Spacer()})
                        .background(background)
                        .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 12, .continuous = true})
                        .padding(ui::Edge::bottom, 12));
  }
  return tileRow(std::move(tiles));
}

// The app link needs three things: a link that could be formed, a `canOpenURL` callback, and a yes
// from it for the bare scheme, which is all it is asked about. Failing one of them, the web
// profile is returned, which may itself be none.
std::optional<std::string> userProfileLink(const models::VaneUser& user, const CardActions& actions) {
  std::optional<std::string> app = user.appProfileURL();
  if (app && actions.canOpenURL && actions.canOpenURL("quillet://")) return app;
  return user.profileURL(actions.webOrigin);
}

ui::Node VaneUsersCardView(const models::VaneUsersCard& card, const CardActions& actions,
                           const SocialTileViews& views) {
  std::vector<ui::Node> tiles;
  for (const models::VaneUser& user : card.users.value_or(std::vector<models::VaneUser>{})) {
    ui::Node label = (views.user ? views.user(user, 80, 64) : VaneUserView(user, 80, 64))
                         .frame(280, std::nullopt)
                         .fixedSize()
                         .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true})
                         .overlay(RoundedRectangle(16, true).stroke(ui::Color::system(ui::SystemColor::separator), 1))
                         .padding(ui::Edge::bottom, 12);
    // `user` refers into a temporary list that ends with the loop, so the handler must hold its
    // own copies. A tap does nothing when there is no link or no `openURL`.
    tiles.push_back(Button(std::move(label), [user, actions] {
      if (std::optional<std::string> link = userProfileLink(user, actions); link && actions.openURL) actions.openURL(*link);
    }));
  }
  return tileRow(std::move(tiles));
}

}  // namespace zorb::markdown
