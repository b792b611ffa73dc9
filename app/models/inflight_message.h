// InflightMessage: a reply the server is still generating, found when the
// conversation store reconnects to a conversation.
//
// Plain value.
//
//   auto inflight = InflightMessage::latest(replies);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/date.h"

namespace zorb::models {

struct InflightMessage {
  std::string responseId;
  Date createTime;

  // One reply of the backend's reply list, as far as the reconnect reads it.
  struct ListedReply {
    std::string responseId;
    std::optional<Date> createTime;
  };

  // The last listed reply with a non-empty id and a creation time; none when
  // no reply qualifies.
  static std::optional<InflightMessage> latest(const std::vector<ListedReply>& replies) {
    std::optional<InflightMessage> last;
    for (const auto& reply : replies) {
      if (reply.responseId.empty() || !reply.createTime) continue;
      last = InflightMessage{reply.responseId, *reply.createTime};
    }
    return last;
  }
};

}  // namespace zorb::models
