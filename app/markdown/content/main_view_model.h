// MainViewModel: the main screen's model as far as the reply views reach
// it: its tasks manager and whether voice mode shows. The app makes one with
// its chat and hands it to the reply views through
// MarkdownContentServices::mainViewModel.
//
// Main loop only.
//
//   if (auto main = services.mainViewModel()) main->tasksManager->openTaskMessage(card);
#pragma once

#include <memory>

#include "app/markdown/content/tasks_manager.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::markdown {

struct MainViewModel {
  std::shared_ptr<TasksManager> tasksManager;
  // The voice-mode screen is shown.
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
};

}  // namespace zorb::markdown
