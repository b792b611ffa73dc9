// ContentViewController: the chat page's root as the main view controller
// places it. It owns the main screen's chat view model and education
// manager, both made on first use (the education manager after, and with,
// the chat view model), and hosts the root content view (ContentView) over
// them in a hosting controller that fills its view. `ContentViewModel` is
// the identity the root's views share.
//
// The education manager's type lives above this folder: it is made and
// kept through the factory given, opaque here. The root view's other
// parts (the session, the presentations above this folder) come from
// `makeContentParts`; without a chat screen among them, the chat screen is
// the container over the two models.
//
// Main loop only.
//
//   auto content = std::make_shared<ContentViewController>(ContentViewController::Dependencies{
//       .loop = loop, .mainViewModel = main, .makeChatViewModel = [&] { return makeChat(); },
//       .makeContentParts = [&](ContentViewController& c) { return partsFor(c); }});
//   mainController->setContent(content);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/conversation/container/chat_view.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/screen/content_view.h"
#include "app/conversation/main_screen_state.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::ui {
class HostingController;
}

namespace zorb::conversation {

// The root view's shared model: no state of its own, one identity.
class ContentViewModel {};

class ContentViewController : public ui::ViewController {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<MainScreenState> mainViewModel;
    // The main screen's chat view model (over the main view model's
    // managers); called once, on first use.
    std::function<std::shared_ptr<chat::ChatViewModel>()> makeChatViewModel;
    // The education manager for that chat view model; none: no tips.
    std::function<std::shared_ptr<void>(const std::shared_ptr<chat::ChatViewModel>&)> makeEducationManager;
    // The root view's parts; the two view models are filled in here.
    // None: the root cannot be hosted (the view stays empty).
    std::function<screen::ContentViewParts(ContentViewController&)> makeContentParts;
    // When the parts bring no chat screen: the chat view (the container
    // with the camera canvas) and the container's pages made from above.
    std::function<void(ChatViewParts&)> completeChatView;
    std::function<void(ChatViewController::Dependencies&)> completeChatScreen;
  };

  // A missing main view model or chat factory stops the program with a
  // clear message.
  explicit ContentViewController(Dependencies dependencies);
  ~ContentViewController() override;
  std::string className() const override { return "ContentViewController"; }

  const std::shared_ptr<MainScreenState>& mainViewModel() const { return deps_.mainViewModel; }
  const std::shared_ptr<ContentViewModel>& contentViewModel() const { return contentViewModel_; }
  // Made on the first read; the same object afterwards.
  const std::shared_ptr<chat::ChatViewModel>& chatViewModel();
  const std::shared_ptr<void>& educationManager();
  // The root content, once the view has loaded.
  const std::shared_ptr<screen::ContentRoot>& root() const { return root_; }
  const std::shared_ptr<ui::HostingController>& hostingController() const { return hosting_; }

  void loadView() override;

 private:
  Dependencies deps_;
  std::shared_ptr<ContentViewModel> contentViewModel_ = std::make_shared<ContentViewModel>();
  std::shared_ptr<chat::ChatViewModel> chatViewModel_;
  std::shared_ptr<void> educationManager_;
  bool madeEducationManager_ = false;
  std::shared_ptr<screen::ContentRoot> root_;
  std::shared_ptr<ui::HostingController> hosting_;
};

}  // namespace zorb::conversation
