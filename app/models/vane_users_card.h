// VaneUsersCard: the payload of the social-network users card
// ("vane_users_card"). Decodes from the whole card object and encodes into
// one object of the same shape, absent values left out.
//
// Plain value; any thread.
//
//   if (const VaneUsersCard* users = card.payloadAs<VaneUsersCard>()) show(*users->users);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/vane_user.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct VaneUsersCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<std::string> createdAt;
  std::optional<std::vector<VaneUser>> users;
  friend bool operator==(const VaneUsersCard&, const VaneUsersCard&) = default;
  static VaneUsersCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
