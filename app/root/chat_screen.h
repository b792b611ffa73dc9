// The main screen's chat page as the app program mounts it: the root
// content controller (ContentViewController) around the chat screen
// container, which holds the transcript, the bottom toolbar (typeaheads,
// presets and the input bar, which sends through the chat view model) and
// the toolbar's supplementary panel in a window of its own. The top bar and
// its panel are the main view controller's, so the container leaves their
// places empty.
//
// Main loop only; the returned controller keeps everything it made.
//
//   auto content = makeChatScreenContent({.loop = &loop, .chat = chat, .composer = composer, ...});
//   mainController->addChild(content);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/conversation/standins/main_view_model.h"
#include "app/conversation/standins/toolbar_sizes.h"
#include "app/models/sidebar_layout.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::chat {
class ChatViewModel;
class UserManager;
}  // namespace zorb::chat
namespace zorb::input {
class CompositionManager;
class SpeechButtonModel;
class ToolbarViewModel;
}  // namespace zorb::input
namespace zorb::session {
class ZorbModel;
}
namespace zorb::conversation {
class ConversationViewController;
}

namespace zorb::root {

struct ChatScreenParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::ChatViewModel> chat;
  // The chat view model's own composer and toolbar model.
  std::shared_ptr<input::CompositionManager> composer;
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<conversation::MainViewModel> main;
  std::shared_ptr<conversation::ToolbarSizes> sizes;
  std::function<bool(const std::string&)> checkGate;
  // The flag service's dynamic configs (the presets row's); none: empty.
  std::function<foundation::Json(const std::string&)> dynamicConfig;
  // The page of the main screen covering the chat (Return sends only on
  // the chat page); none: the chat page.
  std::function<models::SidebarLayout()> sidebarLayout;
  // The transcript's image page; none: no image page.
  std::function<std::shared_ptr<void>(ui::ViewController& chat)> makeImagePage;
  // Called with each transcript made (the top bar's height goes to it).
  std::function<void(const std::shared_ptr<conversation::ConversationViewController>&)> transcriptMade;
  // Every change of the user's settings, for the transcript's presence;
  // none: not followed.
  std::function<runtime::Cancellable(std::function<void()> changed)> observeSettings;
  // Where the toolbar's panel window goes; none: the panel is not made.
  std::function<void(std::shared_ptr<ui::Window>, double level)> addWindow;
  // The feature-flag client's updates. The typeahead gates are read when
  // the toolbar comes on screen and again at each; none: only then.
  std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
  // The user's text-size override, for the chat page and the toolbar's
  // panel; empty: the system's text size.
  appui::TextSizeOverride textSize;
  // The user's "enableImproveModel" setting, for the typeahead row's
  // analytics; none: off.
  std::function<bool()> enableImproveModel;
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  std::optional<runtime::Publisher<std::monostate>> sceneWillResignActive;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&)> event;
  // The composer's microphone button; none: no dictation.
  std::shared_ptr<input::SpeechButtonModel> mic;
  // Voice mode's toggle, over the composer's trailing corner while voice
  // mode can start; none: no toggle.
  std::function<ui::Node()> voiceToggle;
};

// A missing loop, chat view model, composer, toolbar model, session or main
// view model stops the program with a clear message.
std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts);

}  // namespace zorb::root
