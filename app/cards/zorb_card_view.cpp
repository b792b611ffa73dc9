#include "app/cards/zorb_card_view.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/cards/images_card_view.h"
#include "app/cards/zorb_card_kind.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

// The card shown last: the content compared with the next one.
struct Shown {
  std::optional<ZorbCardViewContent> content;
};

}  // namespace

void CardViews::add(std::string typeString, CardViewBuilder builder) {
  builders_.insert_or_assign(std::move(typeString), std::move(builder));
}

CardViewBuilder CardViews::find(std::string_view typeString) const {
  if (auto it = builders_.find(typeString); it != builders_.end()) return it->second;
  if (std::shared_ptr<const CardKind> kind = registeredCardKind(typeString)) return kind->view;
  return {};
}

ui::Node CardViews::withEnvironment(ui::Node node) const {
  for (const auto& provide : environment_) node = provide(std::move(node));
  return node;
}

ui::Node zorbCardContent(const models::ZorbCard& card, const CardViews* views) {
  const ZorbCardKindInfo* kind = zorbCardKind(card.variant.empty() ? card.cardType : card.variant);
  if (!kind) return ui::nodes::EmptyNode();
  switch (kind->kind) {
    case ZorbCardKind::imageGenerationCard:
    case ZorbCardKind::citationCard:
      return ui::nodes::EmptyNode();
    case ZorbCardKind::imagesCard:
      if (const auto* images = card.payloadAs<ImagesCard>()) return ImagesCardView(card, *images);
      return ui::nodes::EmptyNode();
    case ZorbCardKind::sportsCard:
    case ZorbCardKind::weatherCard:
    case ZorbCardKind::placeCard:
    case ZorbCardKind::financeCard:
    case ZorbCardKind::vanePostsCard:
    case ZorbCardKind::vaneUsersCard:
    case ZorbCardKind::registered:
      break;
  }
  if (!views) return ui::nodes::EmptyNode();
  if (CardViewBuilder builder = views->find(kind->typeString)) return builder(card);
  return ui::nodes::EmptyNode();
}

ui::Node ZorbCardView(models::ZorbCard zorbCard, std::shared_ptr<const CardViews> views) {
  return ui::nodes::Component([card = std::move(zorbCard), views = std::move(views)](ui::BuildContext& ctx) {
    auto shown = ctx.state<std::shared_ptr<Shown>>(std::make_shared<Shown>()).get();
    ZorbCardViewContent next{card};
    // An equal content keeps the card built before; each kind is a branch
    // of its own, identified by the card, so different cards never share
    // state.
    if (!shown->content || !(*shown->content == next)) shown->content = std::move(next);
    const models::ZorbCard& current = shown->content->zorbCard;
    // Cards lay out for text sizes up to extra-extra-large: larger sizes,
    // the accessibility sizes included, draw as that.
    ui::Node content = zorbCardContent(current, views.get());
    if (views && content.impl().kind != ui::NodeKind::empty) content = views->withEnvironment(std::move(content));
    return ui::dynamicTypeSize(std::move(content), ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::xxLarge)
        .id(current.cardType + "/" + current.id)
        .accessibilityIdentifier("card:" + current.id)
        .accessibilityHidden(true);
  });
}

}  // namespace zorb::cards
