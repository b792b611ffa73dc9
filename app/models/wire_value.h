// WireValue: a generated wire message held inside an app model, with the
// wire schema's value rules: equal when the messages are equal field by
// field (presence and unknown fields count), hashed the same way.
//
// Plain value; copies the message. Reach the message with `->` or `*`.
//
//   ToolOverrides overrides;
//   overrides->set_video_gen(true);
//   bool same = overrides == ToolOverrides{};
#pragma once

#include <utility>

#include "api/schema/message_equality.h"
#include "app/models/hasher.h"

namespace zorb::models {

template <class M>
class WireValue {
 public:
  WireValue() = default;
  WireValue(M message) : message_(std::move(message)) {}

  const M& message() const { return message_; }
  M& message() { return message_; }
  const M* operator->() const { return &message_; }
  M* operator->() { return &message_; }
  const M& operator*() const { return message_; }
  M& operator*() { return message_; }

  friend bool operator==(const WireValue& a, const WireValue& b) {
    return api::messagesEqual(a.message_, b.message_);
  }
  void hashInto(Hasher& h) const { h.combine(static_cast<std::uint64_t>(api::messageHash(message_))); }

 private:
  M message_;
};

}  // namespace zorb::models
