// AvatarAppearanceStore: one companion's appearance kept across launches in
// the key-value store, under "animation.avatar.<id>.outfits" followed by
// ".active" (the appearance's JSON as a data value), ".seenIds" (a list of
// texts) and ".version" (the format version, 2).
//
// When nothing usable is stored, `load()` answers with the default value its
// creator supplies; unreadable data stays until the next `save` replaces it.
// On creation a store of an older format (version 0 or 1) converts an outfit
// stored in the older outfit format, once, onto the default appearance.
// The store keeps nothing itself, so two stores of one companion see the
// same values.
//
// Lives on the main loop; the key-value store is borrowed and must outlive it.
//   auto store = std::make_shared<AvatarAppearanceStore>(defaults, "mirel",
//                                                        [bundle] { return bundle->defaultAppearance(); });
//   store->save(appearance);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/companions/appearance/avatar_appearance.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::companions {

class AvatarAppearanceStore {
 public:
  using DefaultValue = std::function<AvatarAppearance()>;
  static constexpr std::int64_t version = 2;

  AvatarAppearanceStore(foundation::UserDefaults& defaults, const std::string& avatarId, DefaultValue defaultValue);

  const std::string baseKey;
  const std::string configKey;
  const std::string seenOutfitsKey;
  const std::string versionKey;

  // The stored appearance, or the default value.
  AvatarAppearance load() const;
  // Stores the appearance's JSON; a value that cannot be written is dropped.
  void save(const AvatarAppearance& appearance);
  // The seen list as stored; empty when absent or not a list of texts.
  std::vector<std::string> seenIds() const;
  AvatarAppearance defaultValue() const { return defaultValue_(); }
  foundation::UserDefaults& keyValueStore() const { return defaults_; }

 private:
  void migrateIfNeeded();

  foundation::UserDefaults& defaults_;
  DefaultValue defaultValue_;
};

}  // namespace zorb::companions
