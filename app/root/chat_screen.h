// The main screen's chat page as the app program mounts it: the root
// content controller (ContentViewController) around the chat screen
// container, which holds the transcript, the bottom toolbar (typeaheads,
// presets and the input bar, which sends through the chat view model) and
// the toolbar's supplementary panel in a window of its own, and beside the
// transcript the image feed page with, on that page, the toolbar's image
// input bar. The top bar and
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
#include "app/imagegen/model/lumora_image.h"
#include "app/models/sidebar_layout.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/current_value_subject.h"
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
  // The image feed page's content (filling the page it is given, kept for
  // the page's life); none: an empty page.
  std::function<std::shared_ptr<void>(ui::ViewController& page)> makeImagePage;
  // The image tab's input bar in the toolbar's image controls; none: the
  // controls are empty.
  std::function<ui::Node()> makeImageInputView;
  // The picture on the image tab's full-screen viewer; none: no viewer.
  runtime::CurrentValueSubject<std::optional<imagegen::LumoraImage>>* lightboxImage = nullptr;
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
};

// A missing loop, chat view model, composer, toolbar model, session or main
// view model stops the program with a clear message.
std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts);

}  // namespace zorb::root
