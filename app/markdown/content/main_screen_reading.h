// MainScreenReading: what the reply views read of the main screen's model
// (`shell::MainViewModel` in app/shell/main): its tasks manager and whether
// the voice-mode screen is up. The composition root fills it from the main
// view model and hands it to the reply views through
// MarkdownContentServices::mainViewModel.
//
// Main loop only.
//
//   if (auto main = services.mainViewModel()) main->tasksManager->openTaskMessage(card);
#pragma once

#include <memory>

#include "app/markdown/content/task_card_tasks_manager.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::markdown {

struct MainScreenReading {
  std::shared_ptr<TasksManager> tasksManager;
  // The voice-mode screen is shown.
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
};

}  // namespace zorb::markdown
