// RealtimeContent: one content part of a realtime conversation item: typed
// text, an image-feed prompt with its generation settings, a settings update
// or a reset. "requestId" is the one camel-case key.
//
// Every field is optional and written only when present; a present value of
// the wrong JSON type, or a "type" outside InputType's raw values, fails the
// part and the event holding it.
//
// Plain value with equality.
//
//   RealtimeContent part{.type = RealtimeContent::InputType::RESET};   // {"type":"reset"}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/voice/realtime/lumora_properties_alias.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct RealtimeContent {
  enum class InputType { AUDIO, TEXT, SCROLL, VIDEO, UPDATE, RESET };

  std::optional<InputType> type;
  std::optional<std::string> transcript;
  std::optional<std::string> audio;
  std::optional<std::string> text;
  std::optional<std::string> requestId;
  std::optional<LumoraProperties> properties;

  static RealtimeContent decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const RealtimeContent&, const RealtimeContent&) = default;
};

}  // namespace zorb::voice

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeContent::InputType> {
  using T = zorb::voice::RealtimeContent::InputType;
  static constexpr std::pair<T, std::string_view> kValues[] = {
      {T::AUDIO, "input_audio"}, {T::TEXT, "input_text"}, {T::SCROLL, "input_scroll"},
      {T::VIDEO, "input_video"}, {T::UPDATE, "update_session"}, {T::RESET, "reset"},
  };
};
