// The response task of each conversation: starting, the body that settles
// the last reply when the response fails or is cancelled, and cancelling.
#include <utility>

#include "app/chat/conversations_manager.h"
#include "platform/runtime/completion.h"

namespace zorb::chat {

using models::Message;
using telemetry::LogLevel;

namespace {

// Chat tasks clear both marks and settle the last reply when they fail or are cancelled; video
// tasks clear only the generating mark.
enum class TaskKind { chat, video };

// The body of a response task. `self` identifies the task's own entry in the
// map, so a task that outlives a reset never removes a newer task's entry.
runtime::Task<void> responseBody(std::weak_ptr<ConversationsManager> weak, std::string localID,
                                 ResponseOperation operation, TaskKind kind, const void* self) {
  // The callable is a parameter held in this coroutine's frame, so what it captured lives until
  // the operation has finished.
  Result<void> outcome = co_await operation();
  // Asked after the operation, because an operation can return success although its task was
  // cancelled while it ran.
  const bool cancelled = co_await runtime::isCancelled();
  auto store = weak.lock();
  if (!store) co_return;
  if (kind == TaskKind::chat) {
    if (!outcome) {
      store->removeGeneratingConversationLocalID(localID);
      store->removeWaitingConversationLocalID(localID);
      // Cancellation takes precedence: an operation that fails because it was stopped shows as
      // cancelled, not as failed.
      store->markLastResponse(localID, cancelled ? Message::State::cancelled() : Message::State::failed(outcome.error()));
    } else if (cancelled) {
      store->removeGeneratingConversationLocalID(localID);
      store->removeWaitingConversationLocalID(localID);
      const auto reconnect = store->reconnectConversation.value();
      // A reply whose own conversation is due to reconnect keeps its state, since marking it
      // cancelled would settle a reply that is to be resumed. A reconnect for another conversation
      // makes no difference.
      if (!reconnect || reconnect->localID != localID) store->markLastResponse(localID, Message::State::cancelled());
    }
  } else if (!outcome || cancelled) {
    store->removeGeneratingConversationLocalID(localID);
  }
  // Comes last on purpose: waitForCancelTask wakes when the entry disappears, and by then the
  // marks and the reply must be settled. `self` is only compared, never dereferenced.
  auto tasks = store->conversationLocalIDToGeneratingTask.value();
  if (auto it = tasks.find(localID); it != tasks.end() && it->second.get() == self) {
    tasks.erase(it);
    store->conversationLocalIDToGeneratingTask.send(std::move(tasks));
  }
}

}  // namespace

// Allows one task per conversation, chat or video, as both kinds share the same map. A second
// start is refused and the running task goes on.
void ConversationsManager::startGeneratingTask(const std::string& conversationLocalID, ResponseOperation operation) {
  loop_.assertCurrent();
  // Both marks are set before the check for a running task, so the refusal branch has to take back
  // exactly these two.
  appendConversationLocalID(conversationLocalID, ConversationIDList::generating);
  appendConversationLocalID(conversationLocalID, ConversationIDList::waitingForResponse);
  auto tasks = conversationLocalIDToGeneratingTask.value();
  if (tasks.contains(conversationLocalID)) {
    log("Task already exists for " + conversationLocalID, LogLevel::warning);
    // The refused start takes its marks back, so the running task's own
    // removals leave none behind.
    removeGeneratingConversationLocalID(conversationLocalID);
    removeWaitingConversationLocalID(conversationLocalID);
    return;
  }
  // The handle is allocated before the spawn because its address is the identity passed to the
  // body. Moving the shared_ptr into the map leaves that address unchanged.
  auto task = std::make_shared<runtime::TaskHandle<void>>();
  *task = runtime::spawn(loop_, responseBody(weak_from_this(), conversationLocalID, std::move(operation),
                                             TaskKind::chat, task.get()));
  tasks[conversationLocalID] = std::move(task);
  conversationLocalIDToGeneratingTask.send(std::move(tasks));
}

// Follows the chat start but sets no waiting mark, and reports a refused start as an analytics
// event besides the log line.
void ConversationsManager::startVideoGenerationTask(const std::string& conversationLocalID,
                                                    ResponseOperation operation) {
  loop_.assertCurrent();
  appendConversationLocalID(conversationLocalID, ConversationIDList::generating);
  auto tasks = conversationLocalIDToGeneratingTask.value();
  if (tasks.contains(conversationLocalID)) {
    const std::string message = "Task already exists for " + conversationLocalID;
    log(message, LogLevel::warning);
    logEvent("image_feed_video_generation_error", std::nullopt,
             telemetry::AnalyticsProperties{{"readableDescription", std::string("Video task already exists.")},
                                            {"message", message},
                                            {"isClientError", true}},
             telemetry::allTrackers());
    removeGeneratingConversationLocalID(conversationLocalID);
    return;
  }
  auto task = std::make_shared<runtime::TaskHandle<void>>();
  *task = runtime::spawn(loop_, responseBody(weak_from_this(), conversationLocalID, std::move(operation),
                                             TaskKind::video, task.get()));
  tasks[conversationLocalID] = std::move(task);
  conversationLocalIDToGeneratingTask.send(std::move(tasks));
}

// Settles a reply only while it is still loading, so a late failure or cancel cannot overwrite one
// that already reached another state. A user message in last place means no reply has begun, and
// nothing changes.
void ConversationsManager::markLastResponse(const std::string& conversationLocalID, Message::State state) {
  loop_.assertCurrent();
  const auto found = conversation(conversationLocalID);
  if (!found || found->messages.empty()) return;
  const Message& last = found->messages.back();
  if (last.sender == models::Sender::user || !last.state.is(Message::State::Case::loading)) return;
  setMessageStateWithReport(conversationLocalID, last.localID, std::move(state),
                            found->conversationID.value_or(""));
}

// Returns after the task has removed its map entry, not right after the cancel request. The ID is
// taken by value because a reference could dangle across the wait.
runtime::Task<void> ConversationsManager::cancelGeneratingTask(std::string conversationLocalID) {
  const auto tasks = conversationLocalIDToGeneratingTask.value();
  if (auto it = tasks.find(conversationLocalID); it != tasks.end()) {
    it->second->cancel();
    co_await waitForCancelTask(conversationLocalID);
    co_return;
  }
  // With no task to do the clean-up, leftover generating marks are removed directly.
  removeAllGeneratingConversationLocalIDs(conversationLocalID);
}

runtime::Task<void> ConversationsManager::waitForCancelTask(std::string conversationLocalID) {
  if (!conversationLocalIDToGeneratingTask.value().contains(conversationLocalID)) co_return;
  // Shared between the callback that fills it and this frame, which cancels it after the wait.
  auto subscription = std::make_shared<runtime::Cancellable>();
  auto ended = runtime::awaitCompletion<bool>(
      [this, subscription, conversationLocalID](runtime::Completion<bool> done) {
        *subscription = conversationLocalIDToGeneratingTask.dropFirst().sink(
            [done, conversationLocalID](const std::map<std::string, ResponseTask>& tasks) mutable {
              if (!tasks.contains(conversationLocalID)) done(true);
            });
        // The task may have ended between the check above and the subscription.
        if (!conversationLocalIDToGeneratingTask.value().contains(conversationLocalID)) done(true);
      },
      [subscription] {});
  (void)co_await ended;
  // Runs for a completed and a cancelled wait alike, as the result above is ignored; otherwise the
  // sink would outlive the wait.
  subscription->cancel();
}

}  // namespace zorb::chat
