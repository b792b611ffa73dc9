/*
 * Holds conversations, their responses and the turns being answered in memory, all behind one
 * mutex. The public methods take the lock themselves, while live and touch expect it to be held. A
 * turn starts in beginTurn, which stores the user's message and lists the turn as in progress, may
 * be marked by stopInflight, and ends in endTurn, which adds the reply. One counter numbers the
 * ids and another orders changes and deletions. The state goes to JSON and back without the turns
 * in progress.
 */
#include "tools/devbackend/chat_store.h"

#include <google/protobuf/util/time_util.h>

#include <algorithm>
#include <utility>

#include "platform/foundation/unicode_text.h"
#include "tools/devbackend/state_coding.h"

namespace zorb::devbackend {

using google::protobuf::util::TimeUtil;

static google::protobuf::Timestamp currentTime() {
  return TimeUtil::NanosecondsToTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
}

std::string titleFromPrompt(std::string_view prompt) {
  constexpr std::size_t kMaxCharacters = 40;
  const std::string_view firstLine = prompt.substr(0, prompt.find('\n'));
  // Counting grapheme clusters rather than bytes keeps a cut from splitting an accented letter or
  // an emoji.
  const std::vector<std::string> characters = foundation::graphemeClusters(firstLine);
  if (characters.size() <= kMaxCharacters) return std::string(firstLine);
  std::size_t end = kMaxCharacters;
  // A cut inside a word reads as a typo; back off to the last space when that
  // keeps at least half the characters.
  for (std::size_t i = kMaxCharacters; i > kMaxCharacters / 2; --i) {
    // characters[i] is the first character left out, and it exists because there are more than 40.
    // A space at index 40 keeps all 40 characters; the lowest index tried is 21; with no space in
    // that range the cut stays at 40.
    if (characters[i] == " ") {
      end = i;
      break;
    }
  }
  // With two spaces in a row the cut falls on the second, so a space is left at the end and has to
  // be trimmed.
  std::string title;
  for (std::size_t i = 0; i < end; ++i) title += characters[i];
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

// Call with mutex_ held. The new change number moves the conversation to the front of its owner's
// list; the list sorts by this counter, not by modify_time, so equal or stepped-back clock times
// do not matter.
void ChatStore::touch(Entry& e) {
  ++revision_;
  *e.conversation.mutable_modify_time() = currentTime();
  e.change = ++changes_;
}

zorb_api::Conversation ChatStore::createConversation(const std::string& owner, bool temporary) {
  std::lock_guard lock(mutex_);
  ++revision_;
  Entry e;
  e.owner = owner;
  e.conversation.set_conversation_id("conv-" + std::to_string(next_++));
  e.conversation.set_title("New conversation");
  e.conversation.set_temporary(temporary);
  *e.conversation.mutable_create_time() = currentTime();
  *e.conversation.mutable_modify_time() = e.conversation.create_time();
  e.change = ++changes_;
  auto copy = e.conversation;
  entries_[copy.conversation_id()] = std::move(e);
  return copy;
}

zorb_api::Conversation ChatStore::addConversation(const std::string& owner, zorb_api::Conversation record) {
  std::lock_guard lock(mutex_);
  ++revision_;
  Entry e;
  e.owner = owner;
  e.conversation = std::move(record);
  e.conversation.set_conversation_id("conv-" + std::to_string(next_++));
  e.change = ++changes_;
  auto copy = e.conversation;
  entries_[copy.conversation_id()] = std::move(e);
  return copy;
}

// Null covers an unknown id, another owner's conversation and a soft-deleted one alike. The
// pointer leads into entries_, so use it only while the lock is held.
const ChatStore::Entry* ChatStore::live(const std::string& owner, const std::string& id) const {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner != owner || it->second.deleted != 0) return nullptr;
  return &it->second;
}

ChatStore::Entry* ChatStore::live(const std::string& owner, const std::string& id) {
  // as_const selects the const overload; without it this method would call itself. Casting const
  // away is allowed because the store itself is not const here.
  return const_cast<Entry*>(std::as_const(*this).live(owner, id));
}

std::optional<zorb_api::Conversation> ChatStore::conversation(const std::string& owner,
                                                              const std::string& id) const {
  std::lock_guard lock(mutex_);
  const Entry* e = live(owner, id);
  if (!e) return std::nullopt;
  return e->conversation;
}

std::vector<zorb_api::Conversation> ChatStore::conversations(const std::string& owner,
                                                             const std::string& query,
                                                             std::optional<bool> starred) const {
  // A title matches a query it holds whatever the case of their letters and
  // however their accents are written, as a person searching expects.
  auto folded = [](std::string_view text) { return foundation::lowercased(foundation::toNfc(text)); };
  const std::string needle = folded(query);
  std::lock_guard lock(mutex_);
  std::vector<const Entry*> matches;
  for (const auto& [id, e] : entries_) {
    if (e.owner != owner || e.conversation.temporary() || e.deleted != 0) continue;
    if (starred && e.conversation.starred() != *starred) continue;
    if (!query.empty() && folded(e.conversation.title()).find(needle) == std::string::npos) continue;
    matches.push_back(&e);
  }
  std::sort(matches.begin(), matches.end(),
            [](const Entry* a, const Entry* b) { return a->change > b->change; });
  std::vector<zorb_api::Conversation> out;
  for (const Entry* e : matches) out.push_back(e->conversation);
  return out;
}

std::set<std::string> ChatStore::owners() const {
  std::lock_guard lock(mutex_);
  std::set<std::string> out;
  for (const auto& [id, e] : entries_) {
    if (!e.conversation.temporary() && e.deleted == 0) out.insert(e.owner);
  }
  return out;
}

std::optional<zorb_api::Conversation> ChatStore::update(const std::string& owner,
                                                        const std::string& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<bool>& starred) {
  std::lock_guard lock(mutex_);
  Entry* e = live(owner, id);
  if (!e) return std::nullopt;
  if (title) e->conversation.set_title(*title);
  if (starred) e->conversation.set_starred(*starred);
  // Runs even when neither field was given, so an empty update also moves the conversation to the
  // front.
  touch(*e);
  return e->conversation;
}

bool ChatStore::remove(const std::string& owner, const std::string& id) {
  std::lock_guard lock(mutex_);
  // Looks in entries_ directly, so a soft-deleted conversation can be removed for good. A turn
  // still in progress there loses its reply, because endTurn finds no entry.
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner != owner) return false;
  ++revision_;
  entries_.erase(it);
  return true;
}

bool ChatStore::softDelete(const std::string& owner, const std::string& id) {
  std::lock_guard lock(mutex_);
  Entry* e = live(owner, id);
  if (!e) return false;
  ++revision_;
  // deleted is 0 for a live entry and otherwise the number of its deletion, by which
  // deletedConversations sorts. change and modify_time stay as they were.
  e->deleted = ++changes_;
  return true;
}

int ChatStore::softDeleteAll(const std::string& owner) {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (auto& [id, e] : entries_) {
    if (e.owner != owner || e.deleted != 0 || e.conversation.temporary()) continue;
    // Numbers follow the map's order of ids as text, so "conv-10" is deleted before "conv-2" and
    // listed after it.
    e.deleted = ++changes_;
    ++count;
  }
  if (count > 0) ++revision_;
  return count;
}

bool ChatStore::restore(const std::string& owner, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  // live would refuse a deleted entry, so the checks are made here; a conversation that is not
  // deleted gives false.
  if (it == entries_.end() || it->second.owner != owner || it->second.deleted == 0) return false;
  it->second.deleted = 0;
  touch(it->second);
  return true;
}

std::vector<zorb_api::Conversation> ChatStore::deletedConversations(const std::string& owner) const {
  std::lock_guard lock(mutex_);
  std::vector<const Entry*> matches;
  for (const auto& [id, e] : entries_) {
    if (e.owner == owner && e.deleted != 0) matches.push_back(&e);
  }
  std::sort(matches.begin(), matches.end(),
            [](const Entry* a, const Entry* b) { return a->deleted > b->deleted; });
  std::vector<zorb_api::Conversation> out;
  for (const Entry* e : matches) out.push_back(e->conversation);
  return out;
}

std::optional<Turn> ChatStore::beginTurn(const std::string& owner,
                                         const std::string& conversationId,
                                         const std::string& prompt,
                                         const std::string& parentResponseId,
                                         const std::string& model,
                                         std::vector<zorb_api::FileMetadata> files) {
  std::lock_guard lock(mutex_);
  Entry* entry = live(owner, conversationId);
  if (!entry) return std::nullopt;
  ++revision_;
  Turn turn;
  turn.conversationId = conversationId;
  turn.prompt = prompt;
  turn.model = model;
  turn.files = std::move(files);
  turn.parentResponseId = parentResponseId;
  // Without a given parent the turn follows the last stored response; in an empty conversation the
  // parent stays empty.
  if (turn.parentResponseId.empty() && !entry->responses.empty()) {
    turn.parentResponseId = entry->responses.back().response_id();
  }
  // A turn with no text or files whose parent is a turn of the user asks
  // for that turn's reply again: the new reply answers the stored turn (its
  // text, files and parent), beside the earlier replies, and no second turn
  // of the user is stored.
  const zorb_api::Response* asked = nullptr;
  // Tests the argument, not turn.parentResponseId, which may just have been filled in: an empty
  // prompt without a parent is stored as an ordinary turn.
  if (prompt.empty() && turn.files.empty() && !parentResponseId.empty()) {
    for (const auto& r : entry->responses) {
      // asked points into responses, which must not grow while it is in use; the push below
      // happens only when it is null.
      if (r.response_id() == parentResponseId && r.sender() == "human") asked = &r;
    }
  }
  // Both ids of a turn share the number: 7 gives "resp-7-user" and "resp-7-model". A repeated
  // reply uses only the second.
  const int n = next_++;
  turn.modelResponseId = "resp-" + std::to_string(n) + "-model";
  if (asked) {
    turn.userResponseId = asked->response_id();
    turn.prompt = asked->message();
    turn.regenerated = true;
    turn.parentResponseId = asked->parent_response_id();
    turn.files.assign(asked->file_attachments_metadata().begin(), asked->file_attachments_metadata().end());
  } else {
    turn.userResponseId = "resp-" + std::to_string(n) + "-user";
    // Stored before any reply exists, so responses shows it while the turn is in progress. The
    // ids, parent and files must be set by now, as the message is built from the turn.
    entry->responses.push_back(userResponseOf(turn));
  }
  touch(*entry);
  std::vector<const Entry*> others;
  for (const auto& [id, e] : entries_) {
    if (e.owner == owner && id != conversationId && e.deleted == 0 && !e.conversation.temporary()) others.push_back(&e);
  }
  std::sort(others.begin(), others.end(), [](const Entry* a, const Entry* b) { return a->change > b->change; });
  // The current conversation goes last, so it is used only when fewer than two others exist. With
  // one other, the list is that one and then this.
  others.push_back(entry);
  for (const Entry* e : others) {
    if (turn.earlierConversations.size() == 2) break;
    turn.earlierConversations.emplace_back(e->conversation.conversation_id(), e->conversation.title());
  }
  inflight_[turn.modelResponseId] = turn;
  return turn;
}

std::optional<std::string> ChatStore::ownerOfResponse(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  std::string conversationId;
  // A reply in progress is not among the responses yet, so it is found through its conversation.
  if (auto it = inflight_.find(responseId); it != inflight_.end()) conversationId = it->second.conversationId;
  for (const auto& [id, e] : entries_) {
    // conversationId is empty when the reply is not in progress, and no entry has an empty id.
    if (id == conversationId) return e.owner;
    for (const auto& r : e.responses) {
      if (r.response_id() == responseId) return e.owner;
    }
  }
  return std::nullopt;
}

void ChatStore::endTurn(const Turn& turn, bool completed) {
  std::lock_guard lock(mutex_);
  // Only the first call for a turn gets past this, so a reply is stored once. After a restored
  // state, which empties inflight_, older turns end here too.
  if (!inflight_.erase(turn.modelResponseId)) return;
  stopped_.erase(turn.modelResponseId);
  auto it = entries_.find(turn.conversationId);
  if (it == entries_.end()) return;  // deleted meanwhile
  // The reply is built from the turn passed in, not from the copy in inflight_. A soft-deleted
  // conversation still receives it.
  it->second.responses.push_back(modelResponseOf(turn, !completed));
  touch(it->second);
}

std::optional<Turn> ChatStore::inflightTurn(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  auto it = inflight_.find(responseId);
  if (it == inflight_.end()) return std::nullopt;
  return it->second;
}

void ChatStore::stopInflight(const std::string& conversationId) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, turn] : inflight_) {
    // Only a mark: the turn stays in progress until endTurn clears both.
    if (turn.conversationId == conversationId) stopped_.insert(id);
  }
}

bool ChatStore::isStopped(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  return stopped_.count(responseId) > 0;
}

zorb_api::Conversation ChatStore::importConversation(const std::string& owner, const zorb_api::Conversation& source,
                                                    const std::vector<zorb_api::Response>& responses,
                                                    std::vector<zorb_api::Response>& copied,
                                                    const AdaptCopy& adapt) {
  std::lock_guard lock(mutex_);
  ++revision_;
  Entry e;
  e.owner = owner;
  e.conversation = source;
  e.conversation.set_conversation_id("conv-" + std::to_string(next_++));
  *e.conversation.mutable_create_time() = currentTime();
  *e.conversation.mutable_modify_time() = e.conversation.create_time();
  // Maps source ids to new ones as the copies are made, so a parent must come before its children
  // in responses; otherwise the copy keeps the source's parent id.
  std::map<std::string, std::string> newIds;
  for (const auto& r : responses) {
    zorb_api::Response copy = r;
    copy.set_response_id("resp-" + std::to_string(next_++));
    newIds[r.response_id()] = copy.response_id();
    if (r.has_parent_response_id()) {
      auto parent = newIds.find(r.parent_response_id());
      if (parent != newIds.end()) copy.set_parent_response_id(parent->second);
    }
    const auto origin = pictureOrigins_.find(r.response_id());
    // A copy of a copy points at the first source: if B was copied from A and C from B, both lead
    // to A. Inserting into a std::map leaves the iterator origin valid.
    pictureOrigins_[copy.response_id()] = origin != pictureOrigins_.end() ? origin->second : r.response_id();
    // Runs after the ids are set and before the copy is stored, so its edits reach both the store
    // and copied. The lock is held, so adapt must not call back into the store.
    if (adapt) adapt(r, copy);
    e.responses.push_back(copy);
  }
  copied = e.responses;
  e.change = ++changes_;
  auto conversation = e.conversation;
  entries_[conversation.conversation_id()] = std::move(e);
  return conversation;
}

std::string ChatStore::pictureOrigin(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  const auto it = pictureOrigins_.find(responseId);
  return it != pictureOrigins_.end() ? it->second : responseId;
}

std::vector<zorb_api::Response> ChatStore::responses(const std::string& owner,
                                                     const std::string& conversationId) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(conversationId);
  // Deletion is not checked, so a soft-deleted conversation's responses can still be read.
  if (it == entries_.end() || it->second.owner != owner) return {};
  return it->second.responses;
}

std::vector<zorb_api::InflightResponse> ChatStore::inflight(const std::string& conversationId) const {
  std::lock_guard lock(mutex_);
  std::vector<zorb_api::InflightResponse> out;
  for (const auto& [id, turn] : inflight_) {
    if (turn.conversationId != conversationId) continue;
    zorb_api::InflightResponse r;
    r.set_response_id(id);
    r.set_parent_response_id(turn.userResponseId);
    *r.mutable_create_time() = currentTime();
    out.push_back(r);
  }
  return out;
}

std::string ChatStore::newFileId() {
  std::lock_guard lock(mutex_);
  ++revision_;
  // The store keeps no list of file ids. Only the saved next_ stops a number from being given out
  // again after a restore.
  return "file-" + std::to_string(next_++);
}

// Leaves out inflight_ and stopped_: a turn in progress is saved as its user message alone.
nlohmann::json ChatStore::saved() const {
  std::lock_guard lock(mutex_);
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& [id, e] : entries_) {
    nlohmann::json responses = nlohmann::json::array();
    for (const auto& r : e.responses) responses.push_back(savedMessage(r));
    entries.push_back({{"owner", e.owner},
                       {"conversation", savedMessage(e.conversation)},
                       {"responses", responses},
                       {"change", e.change},
                       {"deleted", e.deleted}});
  }
  return {{"conversations", entries}, {"pictureOrigins", pictureOrigins_}, {"next", next_}, {"changes", changes_}};
}

bool ChatStore::restore(const nlohmann::json& state) {
  if (!state.is_object() || !state.contains("conversations") || !state["conversations"].is_array() ||
      !state.contains("pictureOrigins") || !state["pictureOrigins"].is_object() || !state.contains("next") ||
      !state.contains("changes")) {
    return false;
  }
  // Everything is parsed into locals first and moved in at the end, so a refusal leaves the store
  // untouched.
  const auto savedNext = restoredCounter(state["next"], kIdNumberLimit);
  const auto savedChanges = restoredCounter(state["changes"], kChangeLimit);
  if (!savedNext || !savedChanges) return false;
  std::map<std::string, Entry> entries;
  long changes = *savedChanges;
  for (const auto& saved : state["conversations"]) {
    if (!saved.is_object() || !saved.contains("owner") || !saved["owner"].is_string() || !saved.contains("responses") ||
        !saved["responses"].is_array() || !saved.contains("change") || !saved.contains("deleted")) {
      return false;
    }
    const auto change = restoredCounter(saved["change"], kChangeLimit);
    const auto deleted = restoredCounter(saved["deleted"], kChangeLimit);
    if (!change || !deleted) return false;
    auto conversation = restoredMessage<zorb_api::Conversation>(saved.value("conversation", nlohmann::json()));
    if (!conversation || conversation->conversation_id().empty() || entries.count(conversation->conversation_id())) {
      return false;
    }
    Entry e;
    e.owner = saved["owner"].get<std::string>();
    e.conversation = std::move(*conversation);
    e.change = *change;
    e.deleted = *deleted;
    for (const auto& r : saved["responses"]) {
      auto response = restoredMessage<zorb_api::Response>(r);
      if (!response) return false;
      e.responses.push_back(std::move(*response));
    }
    // The counter resumes past the highest number in use. With a saved counter of 5 and an entry
    // deleted at 9, the next change is 10.
    changes = std::max({changes, e.change, e.deleted});
    const std::string id = e.conversation.conversation_id();
    entries[id] = std::move(e);
  }
  std::map<std::string, std::string> origins;
  for (const auto& [id, origin] : state["pictureOrigins"].items()) {
    if (!origin.is_string()) return false;
    origins[id] = origin.get<std::string>();
  }
  // Ids are numbered from one counter ("conv-N", "resp-N-...", "file-N"):
  // it restarts past every number the restored ids hold.
  int next = static_cast<int>(std::max<std::int64_t>(1, *savedNext));
  auto pastNumberOf = [&next](const std::string& id) {
    const auto dash = id.find('-');
    if (dash == std::string::npos) return;
    int n = 0;
    std::size_t i = dash + 1;
    // Reads the digits after the first dash: "resp-12-user" gives 12 and makes next at least 13.
    // Stopping once n reaches 100000000 keeps it to nine digits, which fit an int.
    for (; i < id.size() && id[i] >= '0' && id[i] <= '9' && n < 100000000; ++i) n = n * 10 + (id[i] - '0');
    if (i > dash + 1) next = std::max(next, n + 1);
  };
  for (const auto& [id, e] : entries) {
    pastNumberOf(id);
    for (const auto& r : e.responses) pastNumberOf(r.response_id());
  }
  std::lock_guard lock(mutex_);
  // revision_ goes on from its running value instead of being restored, so it still rises.
  ++revision_;
  entries_ = std::move(entries);
  pictureOrigins_ = std::move(origins);
  inflight_.clear();
  stopped_.clear();
  next_ = next;
  changes_ = changes;
  return true;
}

}  // namespace zorb::devbackend
