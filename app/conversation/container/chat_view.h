// ChatView: the declarative view that puts the chat screen on screen. It
// stacks the chat screen controller and the voice-mode camera canvas: the
// canvas lies on top, unless the gate "ios_camera_ui_improvements_enabled"
// is on and no companion is presented, when it lies below the chat screen.
//
// While on screen it also:
// - reconnects the selected conversation each time the store asks for a
//   conversation to be reconnected (no request, nothing);
// - resumes the chat after the app becomes active again: the first signal
//   is ignored, later ones start at most one resume a second, the last of a
//   burst always (the chat view model is held weakly);
// - shows the companion fitting mode's Cancel and Done buttons above
//   everything while fitting mode is on. Done leaves fitting mode (and
//   full-screen mode, which lets horizontal paging in again); Cancel first
//   waits for the companion's staged appearance to be reverted.
//
// Declarative node; built on the main loop. The subjects it is given must
// outlive it.
//
//   Node chat = ChatView({.loop = loop, .chat = chat, .makeChatViewController = [&] { return screen; },
//                         .makeVoiceCanvas = [&] { return VoiceCanvasView(env); }, .main = mainModel});
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/task.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

// What the wrapper reads and writes of the main screen's model.
struct ChatViewMainModel {
  runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  runtime::CurrentValueSubject<bool>* isFittingModeEnabled = nullptr;
  runtime::CurrentValueSubject<bool>* isFullscreenModeEnabled = nullptr;
  // The sidebars' switch that stops paging between the main pages.
  runtime::CurrentValueSubject<bool>* disableHorizontalPaging = nullptr;
  // Reverts the companion's staged appearance; none while the companion
  // session has no appearance controller.
  std::function<std::optional<runtime::Task<void>>()> revertStagedAppearance;
};

struct ChatViewDependencies {
  runtime::MainLoop& loop;
  std::shared_ptr<chat::ChatViewModel> chat;
  // The chat screen controller, made once.
  std::function<std::shared_ptr<ui::ViewController>()> makeChatViewController;
  // The voice-mode camera canvas, made above; none: no canvas.
  std::function<ui::Node()> makeVoiceCanvas;
  ChatViewMainModel main;
  std::function<bool(const std::string& gate)> gate;
  // The app scene's activation signal and the education tip to show; none:
  // never sent.
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  std::optional<runtime::Publisher<std::optional<std::string>>> showEducation;
};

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
    return activations.dropFirst().throttle(kResumeThrottle, executor);
  }
};

ui::Node ChatView(ChatViewDependencies dependencies);

}  // namespace zorb::conversation
