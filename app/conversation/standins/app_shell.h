// What the message cells use of the app shell's app-wide managers until the
// app shell is built: the time-to-first-token store. The app shell's own
// store (which writes what reaches `throttle` to its file) replaces this.
//
// Main loop only.
//
//   store->messageIDToTTFT["resp-1"] = "1.23s";
//   store->throttle.send(store->messageIDToTTFT);
#pragma once

#include <map>
#include <string>

#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

struct TTFTStore {
  // A response id to its formatted time to the first token ("1.23s").
  std::map<std::string, std::string> messageIDToTTFT;
  // The whole map after a change, for the store to persist.
  runtime::PassthroughSubject<std::map<std::string, std::string>> throttle;
};

}  // namespace zorb::conversation
