// RealtimeItem: a conversation item, the "item" object of
// "conversation.item.create" (a message with one content part when the app
// sends it; `id`, `object`, `status` and `role` are never sent).
//
// Every field is optional and written only when present; a present value of
// the wrong JSON type or an enumeration value outside its table fails the
// item and the event holding it.
//
// Plain value with equality.
//
//   RealtimeItem item{.type = RealtimeItem::ItemType::MESSAGE,
//                     .content = {{RealtimeContent{.type = RealtimeContent::InputType::TEXT, .text = "hi"}}}};
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/voice/realtime/realtime_content.h"
#include "app/voice/realtime/realtime_object.h"
#include "app/voice/realtime/realtime_status.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct RealtimeItem {
  enum class ItemType { MESSAGE };
  enum class ItemRole { USER, ASSISTANT };

  std::optional<std::string> id;
  std::optional<RealtimeObject> object;
  std::optional<ItemType> type;
  std::optional<RealtimeStatus> status;
  std::optional<ItemRole> role;
  std::optional<std::vector<RealtimeContent>> content;

  static RealtimeItem decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const RealtimeItem&, const RealtimeItem&) = default;
};

}  // namespace zorb::voice

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeItem::ItemType> {
  static constexpr std::pair<zorb::voice::RealtimeItem::ItemType, std::string_view> kValues[] = {
      {zorb::voice::RealtimeItem::ItemType::MESSAGE, "message"}};
};

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeItem::ItemRole> {
  static constexpr std::pair<zorb::voice::RealtimeItem::ItemRole, std::string_view> kValues[] = {
      {zorb::voice::RealtimeItem::ItemRole::USER, "user"},
      {zorb::voice::RealtimeItem::ItemRole::ASSISTANT, "assistant"}};
};
