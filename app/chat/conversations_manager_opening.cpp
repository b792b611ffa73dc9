// Conversations the user opens from the history, the image gallery and the
// other places that name a conversation by its server id, the re-read of the
// open conversation after a voice session, and the companion conversation
// links kept by the user manager.
//
// Each operation is a task on the main loop that holds the store weakly: the
// loads leave the loop only while they wait, and nothing is sent once the
// store is gone.

#include <algorithm>
#include <chrono>
#include <utility>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using models::Conversation;
using telemetry::AnalyticsNull;
using telemetry::AnalyticsProperties;

namespace {

// Shared by the list and image paths; the "source" property tells their events apart.
constexpr const char* kOpenedEvent = "load_conversation_from_history";

// Looks only at the conversations already in memory, so nullopt means "not listed here" and not
// "unknown to the server". The result is held by value and stays usable after the list is
// replaced.
std::optional<Conversation> listedWithServerID(const ConversationsManager& store, const std::string& conversationID) {
  return store.list().conversationWithServerID(conversationID);
}

// Zero-based position by local ID: the third conversation gives 2, and one that is not listed
// gives nullopt.
std::optional<std::int64_t> positionOf(const ConversationsManager& store, const std::string& localID) {
  const auto list = store.list().conversations().value();
  auto it = std::find_if(list->begin(), list->end(), [&](const Conversation& c) { return c.localID == localID; });
  if (it == list->end()) return std::nullopt;
  return static_cast<std::int64_t>(it - list->begin());
}

std::optional<std::string> lastResponseIDOf(const Conversation& conversation) {
  if (conversation.messages.empty()) return std::nullopt;
  return conversation.messages.back().responseID;
}

// For "media" the count and index keys are left out altogether. Other sources carry both keys,
// with an explicit null when the value is unknown; a count of 0 is logged as 0, because the test
// is for presence and not for the number.
void logOpened(const ConversationsManager& store, const std::string& source, std::optional<std::int64_t> count,
               std::optional<std::int64_t> index) {
  AnalyticsProperties properties{{"source", telemetry::AnalyticsValue(source)}};
  if (source != "media") {
    properties["count"] = count ? telemetry::AnalyticsValue(*count) : telemetry::AnalyticsValue(AnalyticsNull{});
    properties["index"] = index ? telemetry::AnalyticsValue(*index) : telemetry::AnalyticsValue(AnalyticsNull{});
  }
  store.context().logEvent(kOpenedEvent, std::nullopt, properties, telemetry::allTrackers());
}

}  // namespace

// Selects whatever copy is at hand first, then loads and selects again with the loaded messages.
// The store is locked afresh after the wait, since it may have gone meanwhile.
runtime::Task<void> ConversationsManager::openFromList(std::weak_ptr<ConversationsManager> weak,
                                                       std::string conversationID) {
  {
    auto store = weak.lock();
    if (!store) co_return;
    // Sent before any lookup, so listeners hear of the switch even when the conversation is not
    // listed and still has to be loaded.
    store->switchedToConversationFromHistory_.send(conversationID);
    if (auto listed = listedWithServerID(*store, conversationID)) {
      store->selectedConversationFromSidebarChanged_.send(*listed);
      store->select(*listed);
    }
    const auto& hits = store->list_->searchResults();
    auto hit = std::find_if(hits.begin(), hits.end(),
                            [&](const Conversation& c) { return c.conversationID == conversationID; });
    if (hit != hits.end()) {
      // Copied so that the argument does not refer into the search results while select runs.
      const Conversation chosen = *hit;
      store->select(chosen);
    }
  }

  // Stands in only until the load returns. If the store is gone here, the lock after the wait
  // fails too and the task ends without reporting this error.
  Result<void> loaded = Error("store", "gone");
  if (auto store = weak.lock()) {
    auto load = store->loadConversation(conversationID);
    // Gives up this frame's strong reference before suspending, so the wait itself does not keep
    // the store alive.
    store.reset();
    loaded = co_await std::move(load);
  }
  auto store = weak.lock();
  if (!store) co_return;
  if (!loaded) {
    store->context_->log(
        "[From list] failed to load conversation by ID " + conversationID + ": " + loaded.error().describe(),
        telemetry::LogLevel::error);
    logOpened(*store, "conversations", std::nullopt, std::nullopt);
    co_return;
  }
  auto listed = listedWithServerID(*store, conversationID);
  // The user may have moved on during the load. If A is opened, then B, and A's load ends last, B
  // stays selected and A's event goes out with null count and index.
  if (listed && store->list_->selectedConversation().conversationID == conversationID) {
    store->select(*listed);
    logOpened(*store, "conversations", static_cast<std::int64_t>(listed->messages.size()),
              positionOf(*store, listed->localID));
  } else {
    logOpened(*store, "conversations", std::nullopt, std::nullopt);
  }
}

// Unlike the list path, this one loads only when messages are missing, and announces the switch
// after the load instead of before it.
runtime::Task<void> ConversationsManager::openFromImages(std::weak_ptr<ConversationsManager> weak,
                                                         std::string conversationID,
                                                         std::optional<std::string> imageURL) {
  // Created while the store is locked but awaited after that scope ends, so the lock is not held
  // across the wait. Empty means that no load is needed.
  std::optional<runtime::Task<Result<void>>> load;
  {
    auto store = weak.lock();
    if (!store) co_return;
    if (auto listed = listedWithServerID(*store, conversationID)) {
      store->list_->select(listed->localID);  // switch before any loading
    }
    // Looked up again because the selection above has run in between. A conversation that is
    // listed without messages is loaded just like one that is not listed.
    auto listed = listedWithServerID(*store, conversationID);
    if (!listed || listed->messages.empty()) load.emplace(store->loadConversation(conversationID));
  }
  if (load) {
    Result<void> loaded = co_await std::move(*load);
    // A failed load does not end the task: a conversation that is listed anyway is still opened
    // below.
    if (!loaded) {
      if (auto store = weak.lock()) {
        store->context_->log("[From images] failed to load conversation by ID " + conversationID + ": " +
                                 loaded.error().describe(),
                             telemetry::LogLevel::error);
      }
    }
  }
  // A cancelled open sends no signals and logs no event, though the early selection above stays in
  // place.
  if (co_await runtime::isCancelled()) co_return;
  auto store = weak.lock();
  if (!store) co_return;
  if (auto listed = listedWithServerID(*store, conversationID)) {
    store->switchedToConversationFromHistory_.send(conversationID);
    store->select(*listed);
    if (imageURL) {
      for (const auto& message : listed->messages) {
        // The URL must match exactly. The loop stops at the first message that holds the image, so
        // at most one message is sent even if several contain it.
        const bool holds = std::any_of(message.generatedImages.begin(), message.generatedImages.end(),
                                       [&](const models::GeneratedImage& image) { return image.url == *imageURL; });
        if (holds) {
          store->selectedMessageWithImage_.send(message);
          break;
        }
      }
    }
  }
  // Logged even when the conversation could not be found in the list.
  logOpened(*store, "media", std::nullopt, std::nullopt);
}

runtime::Task<void> ConversationsManager::reloadAfterVoice(std::weak_ptr<ConversationsManager> weak) {
  std::optional<std::string> before;
  {
    auto store = weak.lock();
    if (!store) co_return;
    // Taken before the reload, as the comparison below needs the state from before the voice
    // replies arrived.
    before = lastResponseIDOf(store->list_->selectedConversation());
    auto reload = store->reloadSelectedConversation();
    store.reset();
    (void)co_await std::move(reload);  // a failed reload leaves the list as it is
  }
  std::optional<Conversation> listed;
  {
    auto store = weak.lock();
    if (!store) co_return;
    // Read again after the wait instead of being carried across it. A selected conversation
    // without a server ID ends the task here.
    const auto selectedID = store->list_->selectedConversation().conversationID;
    if (!selectedID) co_return;
    listed = listedWithServerID(*store, *selectedID);
    if (!listed) co_return;
    store->list_->announceSelectedConversation(*listed);
    store->list_->select(listed->localID);
    // An unchanged last response means nothing was added: "r1" before and "r1" after stops here,
    // while "r1" then "r2" goes on to the signal.
    if (lastResponseIDOf(*listed) == before) co_return;
  }
  // Let the transcript show the reloaded conversation before it is told that
  // the voice session added replies; a cancelled wait only ends it early.
  (void)co_await runtime::sleep(std::chrono::milliseconds(500));
  // Sends the copy taken before the pause, not a fresh read of the list.
  if (auto store = weak.lock()) store->reloadedAudioConversation_.send(*listed);
}

// Starts both the history fetch and the re-read, then waits for just the one that matters to the
// conversation on screen; the other is detached.
runtime::Task<void> ConversationsManager::refreshAfterVoice(std::weak_ptr<ConversationsManager> weak) {
  auto store = weak.lock();
  if (!store) co_return;
  auto& loop = store->context_->loop();
  auto newest = runtime::spawn(loop, store->history_->fetchNewestConversation());
  auto reread = runtime::spawn(loop, store->reloadAudioConversation());
  // The gate and the selection are read before any wait, so the choice of branch rests on the
  // state when the voice session was handled.
  const bool continues = store->context_->checkGate("continue_audio_conversation_enabled");
  const bool selectedIsSaved = store->list_->selectedConversation().conversationID.has_value();
  store.reset();

  if (continues && selectedIsSaved) {
    newest.detach();
    co_await reread.value();
    co_return;
  }
  // The selected conversation has no server ID, or the gate is off, so the newest history is what
  // counts. With the gate off the task ends once that has arrived.
  reread.detach();
  co_await newest.value();
  if (!continues) co_return;
  std::optional<std::string> first;
  if (auto again = weak.lock()) {
    for (const auto& c : *again->list_->conversations().value()) {
      // Conversations not yet saved are skipped: with an unsaved draft in front and "c7" behind
      // it, "c7" is opened.
      if (c.conversationID) {
        first = c.conversationID;
        break;
      }
    }
  }
  if (first) co_await openFromList(weak, *first);
}

namespace {

runtime::Task<Result<void>> fetchCompanions(std::weak_ptr<ConversationsManager> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto store = weak.lock()) backend = store->context().backend();
  // Reached both when the store is gone and when it has no backend.
  if (!backend) co_return Error("backend", "no session to send the request with");
  auto fetched = co_await backend->companions().getCompanionConversations();
  if (!fetched.ok()) co_return backend::toError(fetched.error());
  auto store = weak.lock();
  // The request itself succeeded, so a store that vanished meanwhile is not reported as a failure.
  if (!store) co_return Result<void>();
  const auto& services = store->context().services();
  std::optional<std::vector<models::FriendConversation>> stored;
  if (services.friendsConversations) stored = services.friendsConversations();
  // The server's link wins for each companion it reports; stored links of
  // other companions follow, the first one per companion.
  std::vector<models::FriendConversation> merged = std::move(fetched).value();
  for (const auto& link : stored.value_or(std::vector<models::FriendConversation>{})) {
    // Checks against the growing result, which also drops repeats among the stored links. Server
    // link A1 with stored A2, B1, B2 gives A1, B1, where the letter is the companion.
    const bool known = std::any_of(merged.begin(), merged.end(), [&](const models::FriendConversation& f) {
      return f.avatarID == link.avatarID;
    });
    if (!known) merged.push_back(link);
  }
  // Written back only if a stored list was read; otherwise the fetched links are dropped.
  if (stored && services.setFriendsConversations) services.setFriendsConversations(std::move(merged));
  co_return Result<void>();
}

}  // namespace

// A plain function and not a coroutine, so the loop check runs at the call and not when the task
// is first resumed. The store must be owned by a shared_ptr, or the weak pointer is empty and the
// task ends at once.
runtime::Task<void> ConversationsManager::openConversationFromList(std::string conversationID) {
  context_->assertOnLoop();
  return openFromList(weak_from_this(), std::move(conversationID));
}

runtime::Task<void> ConversationsManager::openConversationFromImages(std::string conversationID,
                                                                     std::optional<std::string> imageURL) {
  context_->assertOnLoop();
  return openFromImages(weak_from_this(), std::move(conversationID), std::move(imageURL));
}

runtime::Task<void> ConversationsManager::reloadAudioConversation() {
  context_->assertOnLoop();
  return reloadAfterVoice(weak_from_this());
}

runtime::Task<void> ConversationsManager::refreshAfterVoiceConversation() {
  context_->assertOnLoop();
  return refreshAfterVoice(weak_from_this());
}

runtime::Task<Result<void>> ConversationsManager::fetchCompanionConversations() {
  context_->assertOnLoop();
  return fetchCompanions(weak_from_this());
}

}  // namespace zorb::chat
