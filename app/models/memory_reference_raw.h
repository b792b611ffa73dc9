// MemoryReferenceRaw: one earlier conversation a reply drew on.
//
// Plain value; equality and hashing over both fields, in order.
//
//   MemoryReferenceRaw ref{.conversationID = "c-1", .summary = "Trip plans"};
#pragma once

#include <string>

#include "app/models/hasher.h"

namespace zorb::models {

struct MemoryReferenceRaw {
  std::string conversationID;
  std::string summary;

  friend bool operator==(const MemoryReferenceRaw&, const MemoryReferenceRaw&) = default;
  void hashInto(Hasher& h) const {
    h.combine(conversationID);
    h.combine(summary);
  }
};

}  // namespace zorb::models
