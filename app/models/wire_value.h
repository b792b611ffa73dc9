// WireValue: a generated wire message held inside an app model, with the
// wire schema's value rules: equal when the messages are equal field by
// field (presence and unknown fields count), hashed the same way.
//
// Plain value. Copies share one immutable message; mutable access (`->`, `*`
// or `message()` on a non-const value) first gives this value a private copy
// when the message is shared, so a change never shows through another copy.
// A default value holds no message and reads as the message's defaults.
// A reference from mutable access stays valid until the value is copied,
// assigned or destroyed; take it anew after a copy.
//
// The header needs only a declaration of the message type: construction,
// access, equality and hashing are compiled once, in wire_value.cpp, for the
// message types the models hold (MediaPost).
// Code that reads or changes the message includes its generated header.
//
// Threading: like any value, one copy is used by one thread at a time;
// different copies may be read and changed on different threads.
//
//   WireValue<zorb_api::MediaPost> post;
//   post->set_id("p1");
//   bool same = post == WireValue<zorb_api::MediaPost>{};
#pragma once

#include <memory>

#include "app/models/hasher.h"

namespace zorb::models {

template <class M>
class WireValue {
 public:
  WireValue() = default;
  WireValue(M message);

  const M& message() const;
  M& message();
  const M* operator->() const { return &message(); }
  M* operator->() { return &message(); }
  const M& operator*() const { return message(); }
  M& operator*() { return message(); }

  friend bool operator==(const WireValue& a, const WireValue& b) { return a.equals(b); }
  void hashInto(Hasher& h) const;

 private:
  bool equals(const WireValue& other) const;

  // Null for a message with every field at its default.
  std::shared_ptr<const M> message_;
};

}  // namespace zorb::models
