#include "app/conversation/transcript/display_item.h"

#include <utility>

#include "platform/foundation/unicode_text.h"

namespace zorb::conversation {

namespace {

bool isCallMessage(const models::Message& m, bool companionSelected) {
  if (!companionSelected) return false;
  for (const auto& type : m.mediaTypes) {
    if (type == "audio") return true;
  }
  return false;
}

}  // namespace

std::string DisplayItem::id(const std::vector<models::Message>& messages) const {
  if (kind == Kind::message) return messages[index].localID;
  std::string out = "call_batch_";
  for (std::size_t c = 0; c < calls.size(); ++c) {
    if (c > 0) out += "__";
    for (std::size_t m = 0; m < calls[c].size(); ++m) {
      if (m > 0) out += "_";
      out += messages[calls[c][m]].localID;
    }
  }
  return out;
}

std::vector<std::string> DisplayItem::ids(const std::vector<models::Message>& messages) const {
  if (kind == Kind::message) return {messages[index].localID};
  std::vector<std::string> out;
  for (const auto& call : calls) {
    for (std::size_t i : call) out.push_back(messages[i].localID);
  }
  return out;
}

std::vector<std::vector<models::Message>> DisplayItem::callGroups(const std::vector<models::Message>& messages) const {
  std::vector<std::vector<models::Message>> out;
  for (const auto& call : calls) {
    auto& group = out.emplace_back();
    for (std::size_t i : call) group.push_back(messages[i]);
  }
  return out;
}

std::vector<DisplayItem> makeDisplayItems(const std::vector<models::Message>& messages, bool companionSelected) {
  std::vector<DisplayItem> rows;
  rows.reserve(messages.size());
  std::vector<std::vector<std::size_t>> finished;
  std::vector<std::size_t> current;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const models::Message& m = messages[i];
    if (isCallMessage(m, companionSelected)) {
      if (current.empty()) {
        current.push_back(i);
        continue;
      }
      const auto& lastTime = messages[current.back()].createTime;
      const auto& time = m.createTime;
      if (lastTime && time && time->timeIntervalSince(*lastTime) <= 120.0) {
        current.push_back(i);
      } else {
        finished.push_back(std::move(current));
        current = {i};
      }
      continue;
    }
    if (!current.empty()) finished.push_back(std::exchange(current, {}));
    if (!finished.empty()) rows.push_back(DisplayItem::callBatch(std::exchange(finished, {})));
    rows.push_back(DisplayItem::message(i));
  }
  if (!current.empty()) finished.push_back(std::move(current));
  if (!finished.empty()) rows.push_back(DisplayItem::callBatch(std::move(finished)));
  return rows;
}

std::size_t pageExtent(const std::vector<DisplayItem>& rows, const std::vector<models::Message>& messages, long from,
                       bool fromEnd) {
  if (rows.empty()) return 0;
  const long start = fromEnd ? static_cast<long>(rows.size()) - 1 : from;
  if (start < 0) return 0;
  std::size_t taken = 0;
  std::size_t characters = 0;
  for (long i = start; i >= 0; --i) {
    const DisplayItem& row = rows[static_cast<std::size_t>(i)];
    ++taken;
    if (row.isMessage()) {
      characters += foundation::graphemeCount(messages[row.index].message);
    } else {
      for (const auto& call : row.calls) {
        for (std::size_t m : call) characters += foundation::graphemeCount(messages[m].message);
      }
    }
    if (i == 0) break;
    const bool userRow = row.isMessage() && messages[row.index].sender == models::Sender::user;
    if (userRow) continue;
    if (start - i >= 20 || characters > 9999) break;
  }
  return taken;
}

}  // namespace zorb::conversation
