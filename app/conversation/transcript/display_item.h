// DisplayItem: one row of the transcript: a message, or a run of
// consecutive voice-call messages of a companion conversation gathered into
// calls. Rows refer to their messages by position in the conversation they
// were built from, so rebuilding the rows of a long conversation copies no
// message; read them back through that same conversation.
//
// Plain values; any thread.
//
//   auto rows = makeDisplayItems(conversation.messages, companionSelected);
//   std::size_t page = pageExtent(rows, conversation.messages, 0, /*fromEnd=*/true);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/models/message.h"

namespace zorb::conversation {

struct DisplayItem {
  enum class Kind { message, callBatch };
  Kind kind = Kind::message;
  // message: the index of the message.
  std::size_t index = 0;
  // callBatch: each call as the indexes of its messages, in order.
  std::vector<std::vector<std::size_t>> calls;

  static DisplayItem message(std::size_t index) { return {Kind::message, index, {}}; }
  static DisplayItem callBatch(std::vector<std::vector<std::size_t>> calls) {
    return {Kind::callBatch, 0, std::move(calls)};
  }
  bool isMessage() const { return kind == Kind::message; }

  // The row id: the message's local id, or "call_batch_" and the calls
  // joined with "__", each call's local ids joined with "_".
  std::string id(const std::vector<models::Message>& messages) const;
  // The local ids the row shows (one for a message row).
  std::vector<std::string> ids(const std::vector<models::Message>& messages) const;
  // The calls as messages.
  std::vector<std::vector<models::Message>> callGroups(const std::vector<models::Message>& messages) const;
};

// The rows of `messages`: every message a row, except that with a companion
// selected, audio messages become calls (a message at most 120 s after the
// previous one of the call joins it; a missing time starts a new call) and
// each run of calls one batch row. No message is dropped.
std::vector<DisplayItem> makeDisplayItems(const std::vector<models::Message>& messages, bool companionSelected);

// How many rows one page holds, walking back from `from` (or from the last
// row with `fromEnd`): it ends at row 0, or at a reply or call batch that
// lies 20 or more rows back or brings the text past 9999 characters. 0 for
// no rows or a negative start.
std::size_t pageExtent(const std::vector<DisplayItem>& rows, const std::vector<models::Message>& messages, long from,
                       bool fromEnd);

}  // namespace zorb::conversation
