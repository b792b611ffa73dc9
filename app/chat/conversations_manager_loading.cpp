// Loading a whole conversation from the server, carrying on-device details
// over, placing it in the list, and deciding whether to resume its reply.
#include <algorithm>
#include <iterator>
#include <utility>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "app/models/text_utils.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;

namespace {

// How long after its creation an open reply is still worth resuming.
constexpr double kResumeWindowSeconds = 43200;

// Two messages that both lack an id would compare equal here. mergeWithListed rules that out on
// the local side by first requiring an id on every listed message.
bool haveSameResponseID(const Message& a, const Message& b) { return a.responseID == b.responseID; }

// The server's messages with the on-device details of the listed copy.
std::vector<Message> mergeWithListed(std::vector<Message> server, const Conversation& listed, models::Date now) {
  // The merge goes by response id, so a single listed message without one turns it off, and the
  // server's messages are returned unchanged, with no local ids carried over.
  const auto& local = listed.messageTree.allMessages();
  if (!std::all_of(local.begin(), local.end(), [](const Message& m) { return m.responseID.has_value(); })) {
    return server;
  }
  for (Message& s : server) {
    auto l = std::find_if(local.begin(), local.end(), [&](const Message& m) { return haveSameResponseID(s, m); });
    if (l == local.end()) continue;
    // Taking over the local ids keeps edits and lookups by local id working after the load. The
    // parent link is copied with them, as it has to name ids from the same set.
    s.localID = l->localID;
    s.parentLocalID = l->parentLocalID;
    s.thinkingFirstTokenAppearDate = l->thinkingFirstTokenAppearDate;
    s.thinkingStartTime = l->thinkingStartTime;
    s.plumbexItemsFirstTokenAppearDate = l->plumbexItemsFirstTokenAppearDate;
    s.isReasoningUnified = l->isReasoningUnified;
    s.isBrontal = l->isBrontal;
    s.brontalProgress = l->brontalProgress;
    // Media types are copied even when the listed ones are empty, whereas the follow-up
    // suggestions below replace the server's just when there are some to keep.
    s.mediaTypes = l->mediaTypes;
    if (!l->followUpSuggestions.empty()) s.followUpSuggestions = l->followUpSuggestions;
  }
  if (server.empty()) return server;
  // The server's last message marks where the listed copy may be ahead. With server A, B and
  // listed A, B, C the match is B and the tail is C, giving A, B, C. If the last message is not
  // listed, nothing is appended.
  auto match = std::find_if(local.begin(), local.end(),
                            [&](const Message& m) { return haveSameResponseID(server.back(), m); });
  if (match == local.end()) return server;
  std::vector<Message> tail(std::next(match), local.end());
  if (tail.empty()) return server;
  // Stamping the last local message with the load time gives it an age of zero in shouldResume, so
  // an open reply at the end counts as recent whatever its real age.
  tail.back().createTime = now;
  server.insert(server.end(), tail.begin(), tail.end());
  return server;
}

}  // namespace

// Decides from the last message alone. A user message is resumed at any age, since its reply has
// not come yet; a reply must be both recent and open.
bool ConversationsManager::shouldResume(const std::optional<Message>& last, models::Date now) {
  if (!last) return false;
  if (last->sender == models::Sender::user) return true;
  // A reply without a creation time counts as recent. The window is 43200 seconds, or 12 hours,
  // and its end is excluded: an age of 43199 passes, 43200 does not.
  const bool recent = !last->createTime || now.timeIntervalSince(*last->createTime) < kResumeWindowSeconds;
  const bool open = last->state.is(Message::State::Case::loading) || last->isPartial;
  return recent && open;
}

// Fetches the conversation, merges in the listed copy's details, puts the result in the list and,
// if the last message calls for it, schedules a reconnect. On failure it returns before the list
// is touched.
runtime::Task<Result<void>> ConversationsManager::loadConversation(std::string conversationID) {
  context_->assertOnLoop();
  context_->log("Loading conversation " + conversationID + " all at once", LogLevel::network);
  auto api = context_->backend();
  if (!api) co_return Error("chat", "No backend to load conversation " + conversationID);
  auto self = shared_from_this();  // the store stays for the merge below
  auto outcome = co_await api->conversations().getConversation(conversationID);
  if (!outcome.ok()) co_return backendFailure(outcome.error());
  // The messages are taken out of the server's conversation, and the listed
  // copy is read where the list keeps it: a long conversation's messages
  // are not held once more for the merge.
  Conversation& remote = outcome.value();
  // remote refers into outcome, which lives until the end of the coroutine. The tree is reset
  // after the move so that no half-emptied tree is left behind; the title, dates and other fields
  // are still read from remote below.
  std::vector<Message> server = std::move(remote.messageTree.mutableAllMessages());
  remote.messageTree = models::MessageTree();
  remote.messages = {};
  for (Message& m : server) m.message = models::trimmedWhitespaceAndNewlines(m.message);
  // One time serves the merge, the resume test and the new conversation, so a tail message stamped
  // by the merge is exactly zero seconds old in the test.
  const models::Date loadTime = context_->now();
  {
    // The list is read after the wait, so edits made during the request are seen. The snapshot
    // keeps the listed entry alive while it is merged and is let go at the end of this block.
    const ConversationListSnapshot snapshot = list_->conversations().value();
    auto listed = std::find_if(snapshot->begin(), snapshot->end(),
                               [&](const Conversation& c) { return c.conversationID == conversationID; });
    if (listed != snapshot->end()) server = mergeWithListed(std::move(server), *listed, loadTime);
  }

  // Tested after the merge, since the last message may come from the local tail, and before server
  // is moved into the new conversation.
  const bool resume = shouldResume(server.empty() ? std::nullopt : std::optional<Message>(server.back()), loadTime);

  Conversation::Fields fields;
  fields.conversationID = remote.conversationID;
  fields.title = remote.title;
  fields.starred = remote.starred;
  fields.createTime = remote.createTime;
  fields.modifyTime = remote.modifyTime;
  fields.mediaTypes = remote.mediaTypes;
  insertLoadedConversation(Conversation(fields, std::move(server), loadTime), conversationID);

  if (resume) {
    // Looked up again because the entry in the list is the one with the final local id, which
    // insertLoadedConversation takes from the listed copy.
    if (auto found = list_->conversationWithServerID(conversationID)) {
      context_->log("Reconnecting conversation " + conversationID, LogLevel::important);
      // The reconnect runs in a later turn of the loop with its own copy of the conversation, so
      // this load can finish first; if the tasks object is gone by then, nothing is sent.
      context_->loop().async([weak = std::weak_ptr<ResponseTasks>(tasks_), conversation = *found] {
        if (auto tasks = weak.lock()) tasks->publishReconnect(conversation);
      });
    }
  }
  co_return Result<void>();
}

// A conversation without a server id has nothing to load, so that case is a success and not an
// error.
runtime::Task<Result<void>> ConversationsManager::reloadSelectedConversation() {
  context_->assertOnLoop();
  const Conversation selected = list_->selectedConversation();
  if (!selected.conversationID) co_return Result<void>();
  co_return co_await loadConversation(*selected.conversationID);
}

// Replaces the listed entry at its position, or inserts the conversation by creation time when it
// is not listed.
void ConversationsManager::insertLoadedConversation(Conversation loaded, const std::string& conversationID) {
  context_->assertOnLoop();
  // The new list is made from the current one without copying the
  // conversation that the loaded one replaces.
  std::vector<Conversation> list;
  {
    const ConversationListSnapshot current = list_->conversations().value();
    auto listed = std::find_if(current->begin(), current->end(),
                               [&](const Conversation& c) { return c.conversationID == conversationID; });
    list.reserve(current->size() + 1);
    if (listed != current->end()) {
      // The local id must stay the same, or a selection or pending edit that refers to it would no
      // longer find the conversation.
      loaded.localID = listed->localID;
      list.insert(list.end(), current->begin(), listed);
      list.push_back(std::move(loaded));
      list.insert(list.end(), std::next(listed), current->end());
    } else {
      list = *current;
      context_->log("Conversation " + conversationID +
              " was not in conversations list (probably jumped via image). Inserting where appropriate.",
          LogLevel::info);
      // Finds the first entry created before the loaded one, which gives the right place in a list
      // that runs from newest to oldest. With times 300, 200, 100 and a loaded 250 it goes in
      // front of 200; if no entry is older it goes at the end.
      auto later = std::find_if(list.begin(), list.end(),
                                [&](const Conversation& c) { return c.createTime < loaded.createTime; });
      list.insert(later, std::move(loaded));
    }
  }
  list_->replaceConversations(std::move(list));
}

}  // namespace zorb::chat
