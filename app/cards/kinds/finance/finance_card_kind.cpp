/*
 * Binds the finance coder, view and variants into one CardKind, where the view and the variant
 * list each ask the card for its FinanceCard payload first, so a card without one shows an empty
 * node and offers just the plain variant.
 */
#include "app/cards/kinds/finance/finance_card_kind.h"

#include <string>
#include <variant>
#include <vector>

#include "app/cards/kinds/finance/finance_card_view.h"
#include "app/cards/kinds/finance/finance_card.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

std::vector<CardVariant> financeVariants(const models::ZorbCard& card) {
  const auto* finance = card.payloadAs<FinanceCard>();
  if (!finance) return {{}};
  std::vector<CardVariant> variants{{}};
  const auto* comparison = std::get_if<ComparisonStockCard>(&finance->value);
  if (comparison && comparison->entities.size() > 1) {
    // Must match the identifier StockChartEntityButtonView gives its button: for entities A and B
    // this taps "stock.entity.B". The button is a toggle, so the same tap leads back.
    const std::string entity = "stock.entity." + comparison->entities[1].symbol();
    variants.push_back({.suffix = "-toggled", .taps = {entity}, .back = {entity}});
  }
  // The chart keeps the point a tap chose: no way back.
  variants.push_back({.suffix = "-scrubbed", .taps = {"stock.chart"}});
  return variants;
}

}  // namespace

CardKind financeCardKind() {
  return {.typeString = "finance_card",
          .dates = foundation::DateCoding::kSecondsSinceReferenceDate,
          .coder = financeCardPayloadCoder(),
          .view = [](const models::ZorbCard& card) {
            const auto* finance = card.payloadAs<FinanceCard>();
            return finance ? FinanceCardView(*finance) : ui::nodes::EmptyNode();
          },
          .variants = financeVariants};
}

}  // namespace zorb::cards
