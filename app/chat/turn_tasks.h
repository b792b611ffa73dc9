// TurnTasks: how every send, edit, regeneration and reconnect becomes the
// conversation's one response task in the store: the running task is
// cancelled and awaited (the cancel step) before the new one is registered,
// and a turn that goes out before the session has credentials waits for them.
//
// Lives on the main loop: call it there (checked).
//
//   co_await tasks.cancelSelectedConversationTask();
//   store.tasks().startGeneratingTask(localID, body);
#pragma once

#include "app/chat/turn_services.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

class TurnTasks {
 public:
  explicit TurnTasks(TurnServices services);

  // The cancel step: records the cancel event, cancels the selected
  // conversation's task and waits until it has ended.
  runtime::Task<void> cancelSelectedConversationTask();
  // Waits for the session's credentials (bounded; ends with the task).
  runtime::Task<Result<void>> waitForHasCredentials();
  // Whether the session has credentials now.
  bool hasCredentials() const;

 private:
  TurnServices services_;
};

}  // namespace zorb::chat
