// ConversationView: the root of the declarative transcript (the path beside
// the hand-laid transcript controller). It puts the shared scroll view on
// screen with the paginated transcript as its content, lays the older
// empty-conversation header over it, gives up the keyboard when the
// transcript is tapped, and keeps the scroll model in step with the rest
// of the screen (`ConversationViewReceivers`): the at-bottom threshold in
// voice mode (80 points, else 40), a just-sent or regenerated message
// aligned to the top while at the bottom, the toolbar's size, editing,
// the hydration of placeholder messages in view, the end of a reloaded
// voice conversation, and the reasoning paragraph cleared when another
// conversation is selected. It also keeps the latest request for the
// custom-model editor (`CustomModelRequests`); nothing here presents it.
//
// Main loop only. Everything it reads comes in ConversationViewParts; a
// missing part stops the program at construction with a clear message.
//
//   auto parts = ConversationViewParts{.loop = loop, .chat = chat, .mainViewModel = main, ...};
//   Node root = ConversationView(parts);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/screen/paginated_transcript.h"
#include "app/conversation/screen/wordmark_view.h"
#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation {
struct MainScreenState;
struct ToolbarSizes;
}
namespace zorb::conversation::message {
struct MessageServices;
}
namespace zorb::ui {
class Window;
}

namespace zorb::conversation::screen {

struct ConversationViewParts {
  runtime::MainLoop& loop;
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<MainScreenState> mainViewModel;
  std::shared_ptr<ToolbarSizes> toolbar;
  // What the rows read (the reply view, gates, the renderer's
  // announcements).
  std::shared_ptr<message::MessageServices> messageServices;
  // Renders messages ahead of display; none: nothing ahead.
  std::function<void(const std::vector<models::Message>&)> preload;
  // The older header's inputs beyond what the chat view model publishes.
  std::function<void(WordmarkModel&)> completeHeader;
};

// Stops the program with a clear message when a part is missing.
void requireConversationViewParts(const ConversationViewParts& parts, const char* host);

// The latest request to open the custom-model editor.
struct CustomModelIDWrapper {
  std::string id;
  friend bool operator==(const CustomModelIDWrapper&, const CustomModelIDWrapper&) = default;
};

class CustomModelRequests : public ui::ObservableObject {
 public:
  std::optional<CustomModelIDWrapper> editCustomModelID;
  bool newCustomModel = false;
  // An id asks to edit that model; none asks for a new one.
  void request(const std::optional<std::string>& id);
};

// The subscriptions that keep the scroll model, the hydration manager and
// the event hub in step; live from `start` to `stop`.
class ConversationViewReceivers : public std::enable_shared_from_this<ConversationViewReceivers> {
 public:
  explicit ConversationViewReceivers(ConversationViewParts parts);
  void start();
  void stop();
  const std::shared_ptr<CustomModelRequests>& customModels() const { return customModels_; }
  bool isVoicePresented() const { return isVoicePresented_; }
  // The tap on the transcript: in voice mode whatever holds the keyboard
  // gives it up, otherwise the main composer's field does.
  void dismissKeyboard(ui::Window* window) const;

 private:
  ConversationViewParts parts_;
  std::shared_ptr<CustomModelRequests> customModels_ = std::make_shared<CustomModelRequests>();
  bool isVoicePresented_ = false;
  bool started_ = false;
  runtime::CancellableSet cancellables_;
};

ui::Node ConversationView(ConversationViewParts parts);

}  // namespace zorb::conversation::screen
