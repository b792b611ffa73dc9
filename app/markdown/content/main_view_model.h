// MainViewModel: the main screen's model as far as the reply views reach
// it: the process-wide current instance (none before the main screen
// exists) and its tasks manager. The main screen shell replaces it.
//
// Main loop only.
//
//   if (auto& main = MainViewModel::current()) main->tasksManager->openTaskMessage(card);
#pragma once

#include <memory>

#include "app/markdown/content/tasks_manager.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::markdown {

struct MainViewModel {
  std::shared_ptr<TasksManager> tasksManager;
  // The voice-mode screen is shown.
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  // Set when the main view model is created; null before.
  static std::shared_ptr<MainViewModel>& current();
};

}  // namespace zorb::markdown
