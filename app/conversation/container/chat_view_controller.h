// ChatViewController: the chat screen. One container stacks, bottom to top,
// the transcript, the image feed page, the companions page, the top bar, the
// bottom toolbar and the hidden camera popover, and slides them as the
// pager moves between its pages (0 the chat, 1 the image feed, 2 the
// companions). The transcript is clipped to a rounded card that ends above
// the keyboard and the toolbar; in voice mode the whole transcript shows,
// and it fades out when the camera view takes over.
//
// The pages above this folder (feed, companions, toolbar, popover) are made
// through the factories it is given, each required: a screen without one
// is not made. The top bar may be the host's: without its factory its
// place stays empty and clear. The companions content is attached only while
// the pager is past the image page and avatars are enabled. The two
// floating windows (the toolbar's supplementary row and the top bar's
// drop-down panel) are made, also from above, on the first appearance in a
// window scene, beside that window; each shows while its row or panel is
// open and hides 0.5 s after it closes (unless it opened again), which the
// window does itself, and both follow the user's theme, which this screen
// sets.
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
#include "app/conversation/keyboard_changes.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/models/theme_mode.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {
struct MarkdownContentServices;
}
namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation {

class ChatViewController : public ui::ViewController {
 public:
  using MakeController = std::function<std::shared_ptr<ui::ViewController>()>;
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<MainScreenState> mainViewModel;
    std::shared_ptr<chat::ChatViewModel> chatViewModel;
    // The transcript; none: the transcript controller over the two models,
    // its replies rendered with `markdown` (then required).
    MakeController makeTranscript;
    std::shared_ptr<const markdown::MarkdownContentServices> markdown;
    // The pages and bars made from above (required, each made once when
    // the view loads): the image feed, the companions content, the bottom
    // toolbar and the image page's camera popover.
    MakeController makeFeed;
    MakeController makeCompanions;
    MakeController makeToolbar;
    MakeController makeCameraPopover;
    // The top bar; none: its place stays empty (the host draws one).
    MakeController makeNavigationBar;
    // The toolbar's reported sizes; none: no toolbar over the transcript.
    std::shared_ptr<ToolbarSizes> toolbar;
    // The composer's keyboard; none: the default transcript does not follow it.
    std::shared_ptr<KeyboardChanges> keyboard;
    // The floating windows, each made beside the window the screen first
    // appears in (its size, clock and traits), and the scene they go into
    // (`addWindow` with a level); a missing one is left out. A window made
    // here follows its own row's or panel's open state; the screen only
    // places it and gives it the theme.
    using MakeWindow = std::function<std::shared_ptr<ui::Window>(ui::Window& beside)>;
    MakeWindow makeToolbarSupplementaryWindow;
    MakeWindow makeNavigationBarSupplementaryWindow;
    std::function<void(std::shared_ptr<ui::Window>, double level)> addWindow;
    // The user's theme and its changes; none: the system's appearance.
    std::function<models::ThemeMode()> themeMode;
    std::optional<runtime::Publisher<models::ThemeMode>> updateThemeMode;
  };

  // The level of the floating windows in the scene: above the app's.
  static constexpr double kSupplementaryWindowLevel = 10000006;

  static constexpr double kCardCornerRadius = 48;

  // A missing view model or page factory, or neither a transcript nor the
  // markdown services of the default one, stops the program with a clear
  // message.
  static std::shared_ptr<ChatViewController> create(Dependencies dependencies);
  ~ChatViewController() override;
  std::string className() const override { return "ChatViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Slides the pages for the pager position `rightbarShownPercent` and
  // attaches or releases the companions content. A layout at another width
  // (a rotation, a resize) slides them again, by the new width.
  void updateChildPositions(double rightbarShownPercent);
  // The floating windows follow the theme: normal the system's, light,
  // dark.
  void applyThemeMode(models::ThemeMode mode);

  ui::ViewController* conversationViewController() const { return transcript_.get(); }
  ui::ViewController* lumoraFeedViewController() const { return feed_.get(); }
  ControllableContentViewController* companionsViewController() const { return companions_.get(); }
  ui::ViewController* navigationBarViewController() const { return navigationBar_.get(); }
  ui::ViewController* toolbarViewController() const { return toolbar_.get(); }
  ui::ViewController* cameraPopoverViewController() const { return cameraPopover_.get(); }
  const std::shared_ptr<ui::Window>& toolbarSupplementaryWindow() const { return toolbarWindow_; }
  const std::shared_ptr<ui::Window>& navigationBarSupplementaryWindow() const { return navigationWindow_; }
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
  static std::shared_ptr<ui::ViewController> made(const MakeController& make, const char* page);
  void bind();
  std::weak_ptr<ChatViewController> weakSelf() {
    return std::static_pointer_cast<ChatViewController>(shared_from_this());
  }
  void scheduleKeyboardCheck();
  void updateTranscriptAlpha();
  void showNavigationBar(bool shown);
  void setCameraPopoverPresented(bool presented);
  // Once, on the first appearance in a window: makes and places the
  // floating windows and gives them the theme.
  void makeSupplementaryWindows();
  void adoptWindowSafeArea();
  void followWindowKeyboard();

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
  // The window's unsafe edges this screen took itself (see
  // adoptWindowSafeArea).
  ui::EdgeInsets adoptedSafeArea_{};
  // The window's keyboard: the card's bottom follows it.
  ui::ObserverToken keyboardToken_;
  const ui::Window* keyboardWindow_ = nullptr;
  std::shared_ptr<ui::Window> toolbarWindow_;
  std::shared_ptr<ui::Window> navigationWindow_;
  bool madeSupplementaryWindows_ = false;
  // The width the pages were last slid by.
  double pagesWidth_ = 0;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::conversation
