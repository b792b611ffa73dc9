// ChatView: the chat screen as the root view puts it on screen: the chat
// screen's controller (ChatViewController, one per identity) stacked with
// the voice-mode camera canvas. The canvas lies on top, unless the gate
// "ios_camera_ui_improvements_enabled" is on and no companion is
// presented, when it lies below the chat screen.
//
// While on screen it also:
// - reattaches the screen to a reply the server is still writing each time
//   the store asks for a conversation to be reconnected (no request,
//   nothing);
// - resumes the chat after the app becomes active again: the first signal
//   is ignored, later ones start at most one resume a second, the last of a
//   burst always (the chat view model is held weakly);
// - keeps the education tip last announced (`showEducation`);
// - shows the companion fitting mode's "Cancel" and "Done" above everything
//   while fitting mode is on. "Done" leaves fitting mode (and full-screen
//   mode, which lets horizontal paging in again); "Cancel" first returns
//   the companion to the appearance it had;
// - applies the age check's modifier when one is given.
//
// Declarative node; main loop. The main and chat view models and the
// screen's factory are required: a missing one stops the program with a
// clear message.
//
//   Node chat = ChatView({.loop = loop, .mainViewModel = main, .chatViewModel = vm,
//                         .makeChatScreen = [&] { return ChatViewController::create(...); }});
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/conversation/main_screen_state.h"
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
  std::shared_ptr<MainScreenState> mainViewModel;
  std::shared_ptr<chat::ChatViewModel> chatViewModel;
  std::function<std::shared_ptr<ui::ViewController>()> makeChatScreen;
  // The voice-mode camera canvas; none: no canvas.
  std::function<ui::Node()> voiceCanvas;
  // The scene became active again; none: not followed.
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  // The education tip to show (none: no tip); none: never sent.
  std::optional<runtime::Publisher<std::optional<std::string>>> showEducation;
  // The age check's modifier; none: the content as it is.
  std::function<ui::Node(ui::Node)> ageVerification;
};

inline constexpr const char* kCameraUIImprovementsGate = "ios_camera_ui_improvements_enabled";

struct ChatViewRules {
  static constexpr std::chrono::seconds kResumeThrottle{1};
  // Whether the canvas lies on top of the chat screen.
  static bool canvasOnTop(bool cameraUIImprovements, bool isCharacterPresented) {
    return !cameraUIImprovements || isCharacterPresented;
  }
  // The activations that resume the chat: the first one ignored, then at
  // most one a second, the last of a burst always.
  static runtime::Publisher<std::monostate> resumeSignals(const runtime::Publisher<std::monostate>& activations,
                                                          runtime::Executor& executor) {
    return activations.dropFirst().throttle(kResumeThrottle, executor, true);
  }
};

ui::Node ChatView(ChatViewParts parts);

// The fitting mode's "Done": leaves it, and the full-screen mode with its
// paging switch; "Cancel" first returns the companion to the appearance it
// had.
void finishAppearanceFitting(MainScreenState& main);
void cancelAppearanceFitting(const std::shared_ptr<MainScreenState>& main);

}  // namespace zorb::conversation
