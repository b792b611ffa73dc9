#include "app/cards/zorb_card_view.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/cards/images_card_view.h"
#include "app/cards/zorb_card_kind.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

struct ViewRegistry {
  std::mutex mutex;
  std::map<std::string, CardViewBuilder, std::less<>> builders;
};

ViewRegistry& viewRegistry() {
  static ViewRegistry r;
  return r;
}

CardViewBuilder registeredBuilder(std::string_view type) {
  ViewRegistry& r = viewRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.builders.find(type);
  return it == r.builders.end() ? CardViewBuilder() : it->second;
}

// The card shown last: the content compared with the next one.
struct Shown {
  std::optional<ZorbCardViewContent> content;
};

}  // namespace

void registerCardView(std::string typeString, CardViewBuilder builder) {
  ViewRegistry& r = viewRegistry();
  std::lock_guard lock(r.mutex);
  r.builders.insert_or_assign(std::move(typeString), std::move(builder));
}

ui::Node zorbCardContent(const models::ZorbCard& card) {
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
  if (CardViewBuilder builder = registeredBuilder(kind->typeString)) return builder(card);
  return ui::nodes::EmptyNode();
}

ui::Node ZorbCardView(models::ZorbCard zorbCard) {
  return ui::nodes::Component([card = std::move(zorbCard)](ui::BuildContext& ctx) {
    auto shown = ctx.state<std::shared_ptr<Shown>>(std::make_shared<Shown>()).get();
    ZorbCardViewContent next{card};
    // An equal content keeps the card built before; each kind is a branch
    // of its own, identified by the card, so different cards never share
    // state.
    if (!shown->content || !(*shown->content == next)) shown->content = std::move(next);
    const models::ZorbCard& current = shown->content->zorbCard;
    // Cards lay out for text sizes up to extra-extra-large: larger sizes,
    // the accessibility sizes included, draw as that.
    return ui::dynamicTypeSize(zorbCardContent(current), ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::xxLarge)
        .id(current.cardType + "/" + current.id)
        .accessibilityIdentifier("card:" + current.id)
        .accessibilityHidden(true);
  });
}

}  // namespace zorb::cards
