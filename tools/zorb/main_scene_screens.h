// The main scene's screens: one main screen in each look of the run, each
// kept on screen for the whole run so that it follows the chat's store as
// in the app, and the states the scene shows on them and draws in order
// (main_scene.h lists them).
//
// Main loop only; the screens borrow the scene's run, which outlives them.
//
//   auto screens = std::make_unique<Screens>(loop, run, chat, composer, toolbar, store, users, session);
//   int status = co_await drawMainStates(*screens, run, composer, readAloud);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/standins/main_view_model.h"
#include "app/conversation/standins/toolbar_sizes.h"
#include "app/session/credentials.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "tools/zorb/scene.h"

namespace zorb::chat {
class ChatViewModel;
class ConversationsManager;
}  // namespace zorb::chat
namespace zorb::conversation {
class ConversationViewController;
}
namespace zorb::input {
class CompositionManager;
class ToolbarViewModel;
}  // namespace zorb::input
namespace zorb::session {
class ZorbModel;
}
namespace zorb::shell {
class MainViewController;
class MainViewModel;
class UserManager;
}  // namespace zorb::shell
namespace zorb::shell::navigation {
class NavigationBarSupplementaryWindow;
class NavigationBarViewController;
}  // namespace zorb::shell::navigation
namespace zorb::ui {
class TestApp;
}

namespace zorb::root {
class AppReadAloud;
}

namespace zorb::tools {


// The chat's gates here: typeaheads (asked for every message) and the
// replies' speech button; every other gate is off.
bool chatGate(const std::string& gate);

// Whether `done` came true within `limit`, asked every 20 ms.
runtime::Task<bool> waitForMainScene(std::function<bool()> done, std::chrono::milliseconds limit);

// One main screen in one look, kept on screen for the whole run.
struct Screen {
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<shell::MainViewModel> model;
  std::shared_ptr<shell::MainViewController> controller;
  std::shared_ptr<shell::navigation::NavigationBarViewController> bar;
  std::shared_ptr<shell::navigation::NavigationBarSupplementaryWindow> panel;
  std::weak_ptr<conversation::ConversationViewController> transcript;
  runtime::Cancellable barHeight;
};

class Screens {
 public:
  Screens(runtime::MainLoop& loop, const SceneRun& run, std::shared_ptr<chat::ChatViewModel> chat,
          std::shared_ptr<input::CompositionManager> composer, std::shared_ptr<input::ToolbarViewModel> toolbarModel,
          std::shared_ptr<chat::ConversationsManager> store, std::shared_ptr<shell::UserManager> users,
          std::shared_ptr<session::ZorbModel> session);
  ~Screens();

  void each(const std::function<void(Screen&)>& change);
  void closePanel();
  // The glass tabs of system 26 (with their gate), or the classic segments.
  void setGlass(bool glass);
  // Taps the speech button of the last reply on the first screen, as a
  // person would; false when it is not there to tap.
  bool tapLastReplysSpeechButton();
  void selectCompanion(std::optional<std::string> id);
  void setAnonymous(bool temporary);

  runtime::Task<Result<void>> draw(std::string state);

 private:
  runtime::MainLoop& loop_;
  const SceneRun& run_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<input::CompositionManager> composer_;
  std::shared_ptr<input::ToolbarViewModel> toolbarModel_;
  std::shared_ptr<conversation::MainViewModel> conversationMain_ = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> toolbar_ = std::make_shared<conversation::ToolbarSizes>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials_{std::nullopt};
  bool signedIn_ = true;
  bool glass_ = false;
  std::shared_ptr<chat::ConversationsManager> store_;
  std::vector<std::unique_ptr<Screen>> screens_;
};

// Shows each of the scene's states on the screens in order and draws those
// the run wants, once what a state waits for has come; 0, or 1 after
// saying why on standard error.
runtime::Task<int> drawMainStates(Screens& screens, const SceneRun& run,
                                  std::shared_ptr<input::CompositionManager> composer,
                                  std::shared_ptr<root::AppReadAloud> readAloud);

}  // namespace zorb::tools
