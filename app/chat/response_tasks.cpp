/*
 * Runs at most one registered response task per conversation and keeps two published id lists in
 * step with it. A start queues the marks, spawns the task and stores its handle in the map; when
 * the operation ends, the task settles marks and reply state as needed and then removes its own
 * entry. Cancelling only asks a task to stop, so waiting for the end means watching the map for
 * that removal. Mark changes are queued as loop jobs, while map changes are published at once, so
 * the two can briefly disagree.
 */
#include "app/chat/response_tasks.h"

#include <algorithm>
#include <utility>

#include "app/chat/conversation_list.h"
#include "app/chat/response_chunk_stream.h"
#include "app/chat/store_context.h"
#include "app/models/message_changes.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

using models::Message;
using telemetry::LogLevel;

ResponseTasks::ResponseTasks(std::shared_ptr<const StoreContext> context, std::shared_ptr<ConversationList> list)
    : context_(std::move(context)), list_(std::move(list)) {}

// ---- Marks ----

const runtime::CurrentValueSubject<std::vector<std::string>>& ResponseTasks::idList(ConversationIDList list) const {
  return list == ConversationIDList::generating ? generating_ : waiting_;
}

// Every change is applied by a job on the main loop to the list current when
// the job runs, so changes made before the loop gets to them all survive, in
// call order.
void ResponseTasks::changeIDList(ConversationIDList list, std::function<void(std::vector<std::string>&)> change) {
  // Queued even when called on the loop itself, so a read straight after an append may not show
  // the new id yet.
  context_->loop().async([weak = weak_from_this(), list, change = std::move(change)] {
    auto self = weak.lock();
    if (!self) return;
    const auto& subject = self->idList(list);
    auto ids = subject.value();
    change(ids);
    subject.send(std::move(ids));
  });
}

void ResponseTasks::appendConversationLocalID(const std::string& localID, ConversationIDList list) {
  changeIDList(list, [localID](std::vector<std::string>& ids) { ids.push_back(localID); });
}

void ResponseTasks::removeFirstOccurrence(ConversationIDList list, const std::string& localID,
                                          std::string_view warning) {
  // Does not go through changeIDList, because a missing id must log a warning and publish nothing.
  context_->loop().async([weak = weak_from_this(), list, localID, warning = std::string(warning)] {
    auto self = weak.lock();
    if (!self) return;
    const auto& subject = self->idList(list);
    auto ids = subject.value();
    auto it = std::find(ids.begin(), ids.end(), localID);
    if (it == ids.end()) {
      self->context_->log(warning + localID, LogLevel::warning);
      return;
    }
    // One mark per call: removing A from [A, B, A] leaves [B, A], so each append needs its own
    // removal.
    ids.erase(it);
    subject.send(std::move(ids));
  });
}

void ResponseTasks::removeGeneratingConversationLocalID(const std::string& localID) {
  removeFirstOccurrence(ConversationIDList::generating, localID,
                        "Calling removeGeneratingConversationLocalID when already removed. convo local ID: ");
}

void ResponseTasks::removeWaitingConversationLocalID(const std::string& localID) {
  removeFirstOccurrence(ConversationIDList::waitingForResponse, localID,
                        "Calling removeWaitingConversationLocalID when already removed. convo local ID: ");
}

void ResponseTasks::removeAllGeneratingConversationLocalIDs(const std::string& localID) {
  changeIDList(ConversationIDList::generating,
               [localID](std::vector<std::string>& ids) { std::erase(ids, localID); });
}

// ---- Tasks ----

// The body of a response task. `self` identifies the task's own entry in the
// map, so a task that outlives a reset never removes a newer task's entry.
runtime::Task<void> ResponseTasks::body(std::weak_ptr<ResponseTasks> weak, std::string localID,
                                        ResponseOperation operation, Kind kind, const void* self) {
  // The object is locked only after the operation ends, so a long response does not keep it alive.
  Result<void> outcome = co_await operation();
  const bool cancelled = co_await runtime::isCancelled();
  auto tasks = weak.lock();
  if (!tasks) co_return;
  if (kind == Kind::chat) {
    // An error after a cancel request is shown as cancelled, not failed, since stopping a task
    // often surfaces as an error.
    if (!outcome) {
      tasks->removeGeneratingConversationLocalID(localID);
      tasks->removeWaitingConversationLocalID(localID);
      tasks->markLastResponse(localID,
                              cancelled ? Message::State::cancelled() : Message::State::failed(outcome.error()));
    } else if (cancelled) {
      tasks->removeGeneratingConversationLocalID(localID);
      tasks->removeWaitingConversationLocalID(localID);
      // A conversation announced for resuming keeps its reply open in this branch, so that
      // resuming can continue it.
      const auto reconnect = tasks->reconnectConversation_.value();
      if (!reconnect || reconnect->localID != localID) tasks->markLastResponse(localID, Message::State::cancelled());
    }
  } else if (!outcome || cancelled) {
    tasks->removeGeneratingConversationLocalID(localID);
  }
  auto map = tasks->tasks_.value();
  // The address serves only for comparison. If cancelAll emptied the map and a new task started
  // for the same id, the old task finds a different handle here and leaves that entry in place.
  if (auto it = map.find(localID); it != map.end() && it->second.get() == self) {
    map.erase(it);
    tasks->tasks_.send(std::move(map));
  }
}

void ResponseTasks::start(const std::string& conversationLocalID, ResponseOperation operation, Kind kind) {
  // Allocated before the spawn, because the body needs the handle's address as its identity.
  auto task = std::make_shared<runtime::TaskHandle<void>>();
  *task = runtime::spawn(context_->loop(),
                         body(weak_from_this(), conversationLocalID, std::move(operation), kind, task.get()));
  auto map = tasks_.value();
  map[conversationLocalID] = std::move(task);
  tasks_.send(std::move(map));
}

void ResponseTasks::startGeneratingTask(const std::string& conversationLocalID, ResponseOperation operation) {
  context_->assertOnLoop();
  appendConversationLocalID(conversationLocalID, ConversationIDList::generating);
  appendConversationLocalID(conversationLocalID, ConversationIDList::waitingForResponse);
  // There is no suspension between this check and the publishing of the map in start, so two
  // starts on the loop cannot both pass.
  if (tasks_.value().contains(conversationLocalID)) {
    context_->log("Task already exists for " + conversationLocalID, LogLevel::warning);
    // The refused start takes its marks back, so the running task's own
    // removals leave none behind.
    removeGeneratingConversationLocalID(conversationLocalID);
    // Jobs run in call order, so with A already running the waiting list goes from [A] to [A, A]
    // and back to [A].
    removeWaitingConversationLocalID(conversationLocalID);
    return;
  }
  start(conversationLocalID, std::move(operation), Kind::chat);
}

void ResponseTasks::startVideoGenerationTask(const std::string& conversationLocalID, ResponseOperation operation) {
  context_->assertOnLoop();
  appendConversationLocalID(conversationLocalID, ConversationIDList::generating);
  if (tasks_.value().contains(conversationLocalID)) {
    const std::string message = "Task already exists for " + conversationLocalID;
    context_->log(message, LogLevel::warning);
    context_->logEvent("image_feed_video_generation_error", std::nullopt,
                       telemetry::AnalyticsProperties{{"readableDescription", std::string("Video task already exists.")},
                                                      {"message", message},
                                                      {"isClientError", true}},
                       telemetry::allTrackers());
    removeGeneratingConversationLocalID(conversationLocalID);
    return;
  }
  start(conversationLocalID, std::move(operation), Kind::video);
}

void ResponseTasks::cancelAll() {
  context_->assertOnLoop();
  const auto map = tasks_.value();
  // Walks a copy, so entries removed from the published map meanwhile do not disturb the loop.
  for (const auto& [localID, task] : map) {
    if (task) task->cancel();
  }
  // After this, waitForCancelTask returns for these conversations even if their tasks are still
  // winding down, and new tasks can start at once.
  tasks_.send({});
}

void ResponseTasks::markLastResponse(const std::string& conversationLocalID, Message::State state) {
  context_->assertOnLoop();
  const auto found = list_->conversation(conversationLocalID);
  if (!found || found->messages.empty()) return;
  const Message& last = found->messages.back();
  // A reply still open (waiting for its first text, or streaming) ends in
  // `state`, keeping whatever text arrived; a reply that already ended keeps
  // its own end.
  const bool open = last.state.is(Message::State::Case::loading) || last.state.is(Message::State::Case::inProgress);
  if (last.sender == models::Sender::user || !open) return;
  const std::string conversationID = found->conversationID.value_or("");
  auto onFailed = [context = context_, conversationID](Message& message) {
    // The error is present only for a failed state, so marking a reply cancelled or loading
    // records nothing.
    const Error* error = message.state.error();
    if (!error) return;
    context->log("reached message error: " + error->describe(), LogLevel::error);
    // The error's domain picks the event: connection errors are counted as client errors, the rest
    // as message errors.
    const bool connection = error->domain() == kConnectionErrorDomain;
    context->logEvent(connection ? "chat_message_client_error" : "chat_message_error", std::nullopt,
                      telemetry::AnalyticsProperties{{"error", error->describe()}, {"conversationId", conversationID}},
                      telemetry::allTrackers());
  };
  list_->applyMessageChange(conversationLocalID, last.localID,
                            models::MessageChanges::setState(std::move(state), onFailed));
}

runtime::Task<void> ResponseTasks::cancelGeneratingTask(std::string conversationLocalID) {
  const auto map = tasks_.value();
  if (auto it = map.find(conversationLocalID); it != map.end()) {
    // The entry stays in the map until the body has finished its cleanup, which is what the wait
    // below relies on.
    it->second->cancel();
    co_await waitForCancelTask(conversationLocalID);
    co_return;
  }
  removeAllGeneratingConversationLocalIDs(conversationLocalID);
}

runtime::Task<void> ResponseTasks::waitForCancelTask(std::string conversationLocalID) {
  if (!tasks_.value().contains(conversationLocalID)) co_return;
  // Shared so that the subscription made inside the callback can still be cancelled after the
  // await.
  auto subscription = std::make_shared<runtime::Cancellable>();
  auto ended = runtime::awaitCompletion<bool>(
      [this, subscription, conversationLocalID](runtime::Completion<bool> done) {
        *subscription = tasks_.dropFirst().sink(
            [done, conversationLocalID](const std::map<std::string, ResponseTask>& map) mutable {
              // dropFirst skips the value replayed on subscribing, so this sees later maps only;
              // the check after the subscription covers the current one.
              if (!map.contains(conversationLocalID)) done(true);
            });
        // The task may have ended between the check above and the subscription.
        if (!tasks_.value().contains(conversationLocalID)) done(true);
      },
      [subscription] {});
  (void)co_await ended;
  subscription->cancel();
}

// ---- Resuming ----

void ResponseTasks::publishReconnect(const models::Conversation& conversation) {
  context_->assertOnLoop();
  // A cancelled task reads this value as it ends, so it must be published before then for the
  // reply to stay open.
  reconnectConversation_.send(conversation);
}

void ResponseTasks::clearReconnect() {
  context_->assertOnLoop();
  reconnectConversation_.send(std::nullopt);
}

}  // namespace zorb::chat
