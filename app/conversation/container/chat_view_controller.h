// ChatViewController: the chat screen. One container stacks, bottom to top,
// the transcript, the image feed page, the companions page, the top bar, the
// bottom toolbar and the hidden camera popover, and slides them as the
// pager moves between its pages (0 the chat, 1 the image feed, 2 the
// companions). The transcript is clipped to a rounded card that ends above
// the keyboard and the toolbar; in voice mode the whole transcript shows,
// and it fades out when the camera view takes over.
//
// The pages above this folder (feed, companions, bar, toolbar, popover) are
// made through the factories it is given; a missing factory leaves an empty
// clear page in its place. The companions content is attached only while
// the pager is past the image page and avatars are enabled.
//
// Gates and analytics go through the chat view model's host. Main loop
// only. Made with `create` (subscriptions hold it weakly).
//
//   auto chat = ChatViewController::create({.loop = loop, .mainViewModel = main, .chatViewModel = vm,
//                                           .makeToolbar = [&] { return toolbar; }});
//   window->setRootViewController(chat);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/conversation/container/controllable_content_view_controller.h"
#include "app/conversation/standins/main_view_model.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::ui {
class Window;
}

namespace zorb::conversation {

class ChatViewController : public ui::ViewController {
 public:
  using MakeController = std::function<std::shared_ptr<ui::ViewController>()>;
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<MainViewModel> mainViewModel;
    std::shared_ptr<chat::ChatViewModel> chatViewModel;
    // The transcript; none: the transcript controller over the two models.
    MakeController makeTranscript;
    // The pages and bars made from above; none: an empty clear page.
    MakeController makeFeed;
    MakeController makeCompanions;
    MakeController makeNavigationBar;
    MakeController makeToolbar;
    MakeController makeCameraPopover;
    // Makes the supplementary windows (the toolbar's, then the top bar's)
    // beside the window the screen first appears in; none: no such windows.
    std::function<void(ui::Window& window)> makeSupplementaryWindows;
  };

  static constexpr double kCardCornerRadius = 48;

  // A missing view model stops the program with a clear message.
  static std::shared_ptr<ChatViewController> create(Dependencies dependencies);
  ~ChatViewController() override;
  std::string className() const override { return "ChatViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Slides the pages for the pager position `rightbarShownPercent` and
  // attaches or releases the companions content.
  void updateChildPositions(double rightbarShownPercent);

  ui::ViewController* conversationViewController() const { return transcript_.get(); }
  ui::ViewController* lumoraFeedViewController() const { return feed_.get(); }
  ControllableContentViewController* companionsViewController() const { return companions_.get(); }
  ui::ViewController* navigationBarViewController() const { return navigationBar_.get(); }
  ui::ViewController* toolbarViewController() const { return toolbar_.get(); }
  ui::ViewController* cameraPopoverViewController() const { return cameraPopover_.get(); }
  // The transcript's visible card: its frame in the container.
  ui::View& conversationMaskViewReference() const { return *maskReference_; }
  ui::View& conversationMaskViewWrapper() const { return *maskWrapper_; }
  ui::View& conversationMaskView() const { return *mask_; }
  // The card's bottom to the top of the keyboard (or the bottom safe area).
  const std::shared_ptr<ui::LayoutConstraint>& conversationMaskViewBottomConstraint();

 private:
  explicit ChatViewController(Dependencies dependencies);
  void embed(const std::shared_ptr<ui::ViewController>& child);
  std::shared_ptr<ui::ViewController> makeOrEmpty(const MakeController& make) const;
  void bind();
  std::weak_ptr<ChatViewController> weakSelf() {
    return std::static_pointer_cast<ChatViewController>(shared_from_this());
  }
  void scheduleKeyboardCheck();
  void updateTranscriptAlpha();
  void showNavigationBar(bool shown);
  void setCameraPopoverPresented(bool presented);

  Dependencies deps_;
  std::shared_ptr<ui::ViewController> transcript_;
  std::shared_ptr<ui::ViewController> feed_;
  std::shared_ptr<ControllableContentViewController> companions_;
  std::shared_ptr<ui::ViewController> navigationBar_;
  std::shared_ptr<ui::ViewController> toolbar_;
  std::shared_ptr<ui::ViewController> cameraPopover_;
  std::shared_ptr<ui::View> maskReference_;
  std::shared_ptr<ui::LayoutConstraint> maskBottom_;
  std::shared_ptr<ui::View> maskWrapper_;
  std::shared_ptr<ui::View> mask_;
  bool madeSupplementaryWindows_ = false;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::conversation
