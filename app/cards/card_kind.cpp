#include "app/cards/card_kind.h"

#include <map>
#include <mutex>
#include <utility>

#include "app/cards/zorb_card_kind.h"

namespace zorb::cards {

namespace {

struct Kinds {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const CardKind>, std::less<>> byType;
};

Kinds& kinds() {
  static Kinds k;
  return k;
}

}  // namespace

void registerCardKind(CardKind kind) {
  addRegisteredZorbCardKind(kind.typeString, kind.dates);
  if (kind.coder.decode) registerCardPayloadCoder(kind.typeString, kind.coder);
  Kinds& k = kinds();
  std::lock_guard lock(k.mutex);
  std::string type = kind.typeString;
  k.byType.insert_or_assign(std::move(type), std::make_shared<const CardKind>(std::move(kind)));
}

std::shared_ptr<const CardKind> registeredCardKind(std::string_view typeString) {
  Kinds& k = kinds();
  std::lock_guard lock(k.mutex);
  auto it = k.byType.find(typeString);
  return it == k.byType.end() ? nullptr : it->second;
}

std::vector<CardVariant> cardVariants(const models::ZorbCard& card) {
  std::shared_ptr<const CardKind> kind = registeredCardKind(card.variant.empty() ? card.cardType : card.variant);
  if (!kind || !kind->variants) return {CardVariant{}};
  std::vector<CardVariant> variants = kind->variants(card);
  if (variants.empty()) variants.push_back({});
  return variants;
}

}  // namespace zorb::cards
