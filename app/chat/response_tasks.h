// ResponseTasks: the running response of each conversation and the
// "generating" and "waiting for a response" marks the composer, the
// transcript and the voice screen show.
//
// Each response (a send, a regeneration, an edit, a resumption, a video) runs
// as one task, at most one per conversation local id, kept in
// `conversationLocalIDToGeneratingTask()`. When a chat response fails or is
// cancelled, its task takes back the conversation's marks and gives the last
// reply its final state; a cancelled response of the conversation announced
// on `reconnectConversation()` keeps its reply as it is, since resuming it
// takes over.
//
// Threading: lives on the main loop; tasks run there. The marks may be
// changed from any thread: each change is applied by a job on the main loop
// to the list current when it runs, in call order, so none is lost. Reads and
// subscriptions work from any thread.
// Ownership: a part of the conversation store; tasks and queued jobs hold it
// weakly and do nothing once it is gone.
//
//   store.tasks().startGeneratingTask(localID, [=] { return send(); });
//   co_await store.tasks().cancelGeneratingTask(localID);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

class ConversationList;
class StoreContext;

// The running response of one conversation. Dropping the last reference
// asks the task to stop.
using ResponseTask = std::shared_ptr<runtime::TaskHandle<void>>;
// One response of a conversation (send, regenerate, edit, resume); an error
// is the response's failure.
using ResponseOperation = std::function<runtime::Task<Result<void>>()>;

// Which of the two mark lists an id goes to.
enum class ConversationIDList { generating, waitingForResponse };

class ResponseTasks : public std::enable_shared_from_this<ResponseTasks> {
 public:
  ResponseTasks(std::shared_ptr<const StoreContext> context, std::shared_ptr<ConversationList> list);

  ResponseTasks(const ResponseTasks&) = delete;
  ResponseTasks& operator=(const ResponseTasks&) = delete;

  // ---- Reads ----

  // Local ids of conversations whose response is being generated; an id may
  // occur more than once.
  const runtime::CurrentValuePublisher<std::vector<std::string>>& generatingConversationLocalIDs() const {
    return generating_;
  }
  // Local ids of conversations whose request was sent and whose response
  // has not started.
  const runtime::CurrentValuePublisher<std::vector<std::string>>& waitingForResponseLocalIDs() const {
    return waiting_;
  }
  // The running task of each conversation, by local id.
  const runtime::CurrentValuePublisher<std::map<std::string, ResponseTask>>& conversationLocalIDToGeneratingTask()
      const {
    return tasks_;
  }
  // A loaded conversation whose last reply is to be resumed.
  const runtime::CurrentValuePublisher<std::optional<models::Conversation>>& reconnectConversation() const {
    return reconnectConversation_;
  }

  // ---- Marks (any thread) ----

  // Appends the id (repeats allowed).
  void appendConversationLocalID(const std::string& localID, ConversationIDList list);
  // Remove the first occurrence; a missing id only logs a warning.
  void removeGeneratingConversationLocalID(const std::string& localID);
  void removeWaitingConversationLocalID(const std::string& localID);
  // Removes every occurrence from the generating list.
  void removeAllGeneratingConversationLocalIDs(const std::string& localID);

  // ---- Tasks (main loop) ----

  // Runs `operation` as the conversation's response task, with its
  // generating and waiting marks. A second start while a task runs is
  // refused with a warning, and the marks it made are taken back.
  void startGeneratingTask(const std::string& conversationLocalID, ResponseOperation operation);
  // The same for a video generation (generating mark only).
  void startVideoGenerationTask(const std::string& conversationLocalID, ResponseOperation operation);
  // Stops the conversation's response and returns once its task has ended;
  // without a task, removes every generating mark of the conversation.
  runtime::Task<void> cancelGeneratingTask(std::string conversationLocalID);
  // Returns once the task map no longer holds the conversation.
  runtime::Task<void> waitForCancelTask(std::string conversationLocalID);
  // Asks every task to stop and empties the map at once; the tasks take
  // their marks back as they end.
  void cancelAll();
  // Gives the conversation's last reply `state` while it is still loading; a
  // failure is logged and recorded with the conversation's server id.
  void markLastResponse(const std::string& conversationLocalID, models::Message::State state);

  // ---- Resuming (main loop) ----

  // Announces a loaded conversation whose reply is to be resumed, and takes
  // the announcement back once resuming has begun.
  void publishReconnect(const models::Conversation& conversation);
  void clearReconnect();

 private:
  enum class Kind { chat, video };
  static runtime::Task<void> body(std::weak_ptr<ResponseTasks> weak, std::string localID,
                                  ResponseOperation operation, Kind kind, const void* self);
  void start(const std::string& conversationLocalID, ResponseOperation operation, Kind kind);
  void changeIDList(ConversationIDList list, std::function<void(std::vector<std::string>&)> change);
  void removeFirstOccurrence(ConversationIDList list, const std::string& localID, std::string_view warning);
  const runtime::CurrentValueSubject<std::vector<std::string>>& idList(ConversationIDList list) const;

  std::shared_ptr<const StoreContext> context_;
  std::shared_ptr<ConversationList> list_;
  runtime::CurrentValueSubject<std::vector<std::string>> generating_{std::vector<std::string>{}};
  runtime::CurrentValueSubject<std::vector<std::string>> waiting_{std::vector<std::string>{}};
  runtime::CurrentValueSubject<std::map<std::string, ResponseTask>> tasks_{std::map<std::string, ResponseTask>{}};
  runtime::CurrentValueSubject<std::optional<models::Conversation>> reconnectConversation_{std::nullopt};
};

}  // namespace zorb::chat
