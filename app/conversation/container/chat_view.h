// ChatView: the chat screen as the root view puts it on screen: the chat
// screen's controller (ChatViewController, one per identity) with the
// voice-mode camera canvas over it (behind it, with the camera interface
// gate on, unless a companion is up). It also reattaches the screen to a
// reply the server is still writing (when the store asks for one, and
// each time the scene becomes active again, at most once a second), shows
// "Cancel" and "Done" over the companion's appearance fitting mode, and
// applies the age check's modifier when one is given.
//
// Declarative node; main loop. The main and chat view models and the
// screen's factory are required: a missing one stops the program with a
// clear message.
//
//   Node chat = ChatView({.loop = loop, .mainViewModel = main, .chatViewModel = vm,
//                         .makeChatScreen = [&] { return ChatViewController::create(...); }});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/conversation/standins/main_view_model.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

struct ChatViewParts {
  runtime::MainLoop& loop;
  std::shared_ptr<MainViewModel> mainViewModel;
  std::shared_ptr<chat::ChatViewModel> chatViewModel;
  std::function<std::shared_ptr<ui::ViewController>()> makeChatScreen;
  // The voice-mode camera canvas; none: no canvas.
  std::function<ui::Node()> voiceCanvas;
  // The scene became active again; none: not followed.
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  // The age check's modifier; none: the content as it is.
  std::function<ui::Node(ui::Node)> ageVerification;
};

inline constexpr const char* kCameraUIImprovementsGate = "ios_camera_ui_improvements_enabled";

ui::Node ChatView(ChatViewParts parts);

// The fitting mode's "Done": leaves it, and the full-screen mode with its
// paging switch; "Cancel" first returns the companion to the appearance it
// had.
void finishAppearanceFitting(MainViewModel& main);
void cancelAppearanceFitting(const std::shared_ptr<MainViewModel>& main);

}  // namespace zorb::conversation
