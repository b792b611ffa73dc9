#include "app/cards/card_payload_coders.h"

#include <mutex>

#include "app/cards/images_card.h"
#include "app/models/citation_card.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_users_card.h"

namespace zorb::cards {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, CardPayloadCoder, std::less<>> coders;
  int registrations = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerCardPayloadCoder(std::string typeString, CardPayloadCoder coder) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.coders.insert_or_assign(std::move(typeString), std::move(coder));
  ++r.registrations;
}

int cardPayloadRegistrations() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.registrations;
}

CardPayloadCoders CardPayloadCoders::builtIn() {
  CardPayloadCoders coders;
  coders.add<ImagesCard>("images_card");
  coders.add<models::ImageGenerationCard>("image_generation_card");
  coders.add<models::VanePostsCard>("vane_posts_card");
  coders.add<models::VaneUsersCard>("vane_users_card");
  coders.add<models::CitationCard>("citation_card");
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (const auto& [type, coder] : r.coders) coders.add(type, coder);
  return coders;
}

CardPayloadCoders& CardPayloadCoders::add(std::string typeString, CardPayloadCoder coder) {
  coders_.insert_or_assign(std::move(typeString), std::move(coder));
  return *this;
}

const CardPayloadCoder* CardPayloadCoders::find(std::string_view typeString) const {
  auto it = coders_.find(typeString);
  return it == coders_.end() ? nullptr : &it->second;
}

}  // namespace zorb::cards
